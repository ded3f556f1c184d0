#pragma once
// The data-set navigator: a row of buttons that move through and edit a data set.
#include <vector>

#include "toolkit/Controls.h"

class TButton;

namespace DBCtrls {
enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
const TEnumNames& EnumNamesOf(TNavigateBtn);
}  // namespace DBCtrls
using DBCtrls::TNavigateBtn;
using enum DBCtrls::TNavigateBtn;

// Without a data source (the program has no data sets) every button is disabled.
class TDBNavigator : public TCustomPanel {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TDBNavigator(TComponent* owner = nullptr);
  TButton* Button(TNavigateBtn which) const { return buttons_.at(static_cast<std::size_t>(which)); }

 protected:
  void BoundsChanged(bool resized) override;
  void PeerBoundsChanged(const TRect& bounds) override;

 private:
  void PlaceButtons();
  std::vector<TButton*> buttons_;
};
