#pragma once
// The component base: ownership, component order, name and component state.
// It holds no window-system object; windowed controls combine it with one (see Controls.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Published.h"
#include "toolkit/Types.h"

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csUpdating = 1u << 1,
  csDesigning = 1u << 2,
  csDestroying = 1u << 3
};
using TComponentState = unsigned;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The class's name and published properties (see Published.h).
  static const TMetaClass& StaticMetaClass();
  virtual const TMetaClass& MetaClass() const { return StaticMetaClass(); }

  TComponent* Owner() const { return owner_; }
  // The owned components in the order they were inserted.
  const std::vector<TComponent*>& Components() const { return components_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  TComponentState ComponentState() const { return state_; }
  bool InState(TComponentStateFlag f) const { return (state_ & f) != 0; }
  void SetComponentState(TComponentStateFlag f, bool on) { state_ = on ? (state_ | f) : (state_ & ~unsigned(f)); }

  // Called after the component's stored properties have been read.
  virtual void Loaded() { SetComponentState(csLoading, false); }

 private:
  friend class TComponentAccess;
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::string name_;
  TComponentState state_ = 0;
};
