#pragma once
// TziRPanelGrad: a panel filled with a two-colour gradient in one of seven styles, with its
// caption, bevels and a one-pixel border on a chosen set of sides; it can be dragged with
// the left button to move itself or its parent.
#include <memory>

#include "support/SchemeRule.h"
#include "toolkit/Controls.h"

class TDrawingSurface;

namespace ziRPanelGrad {
enum TWhoToMove { mwNone, mwSelf, mwParent };
const TEnumNames& EnumNamesOf(TWhoToMove);
enum TGradientStyle { gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic, gsRectangle, gsXP };
const TEnumNames& EnumNamesOf(TGradientStyle);
enum TBorderLines { blAll, blNone, blNotLeft, blNotTop, blNotBottom, blNotRight, blHorizontal, blVertical };
const TEnumNames& EnumNamesOf(TBorderLines);
}  // namespace ziRPanelGrad

using ziRPanelGrad::TWhoToMove;
using enum ziRPanelGrad::TWhoToMove;
using ziRPanelGrad::TGradientStyle;
using enum ziRPanelGrad::TGradientStyle;
using ziRPanelGrad::TBorderLines;
using enum ziRPanelGrad::TBorderLines;

class TziRPanelGrad : public TCustomPanel, public TSchemeRuleControl {
 public:
  static const TMetaClass& StaticMetaClass();
  // Published, in this order; the six own properties have no declared default.
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TziRPanelGrad(TComponent* owner = nullptr);
  ~TziRPanelGrad() override;

  TWhoToMove MoveWho() const { return moveWho_; }
  void SetMoveWho(TWhoToMove v);
  TColor BeginColor() const { return beginColor_; }
  void SetBeginColor(TColor v);
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor v);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor v);
  TGradientStyle GradientStyle() const { return gradientStyle_; }
  void SetGradientStyle(TGradientStyle v);
  TBorderLines BorderLines() const { return borderLines_; }
  void SetBorderLines(TBorderLines v);

  // Under the colour scheme the panel paints double-buffered; its colours stay.
  void ApplySchemeRule(TColor schemeColour) override;

  // The picture of the last paint, as composed off screen.
  const TBitmap& Picture() const { return *bitmap_; }
  // The surface the drag outline is drawn on, while a drag lasts; else nullptr.
  const TDrawingSurface* DragSurface() const { return surface_.get(); }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  // The start colour's bytes and the signed differences end minus start, per channel.
  struct Ramp {
    int R0, G0, B0, DR, DG, DB;
    TColor Step(int i, int steps) const;
  };
  void PaintHorizontalGradient(const Ramp& ramp);
  void PaintVerticalGradient(const Ramp& ramp);
  void PaintVerticalCenterGradient(const Ramp& ramp);
  void PaintHorizontalCenterGradient(const Ramp& ramp);
  void PaintEllipticGradient(const Ramp& ramp);
  void PaintRectangleGradient(const Ramp& ramp);
  void PaintPanelCaption();
  void PaintBevelsAndBorder();

  // The control a drag moves (itself or its parent), or nullptr when there is none.
  TControl* MovedControl() const;

  TPoint lastPos_;
  TPoint pressPos_;
  std::unique_ptr<TDrawingSurface> surface_;
  TRect outline_;
  bool dragging_ = false;
  TWhoToMove moveWho_ = mwNone;
  TColor beginColor_, endColor_, borderColor_;
  TBorderLines borderLines_ = blAll;
  TGradientStyle gradientStyle_ = gsVertical;
  std::unique_ptr<TBitmap> bitmap_;
};
