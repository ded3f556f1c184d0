#pragma once
// TziRKnob: a rotary knob. An integer Position between Min and Max is shown as the angle
// of a mark on a round face (drawn, or one of the KNOB1..KNOB3 images); pressing and
// dragging the mouse over the knob turns it.
#include <functional>

#include "support/SchemeRule.h"
#include "toolkit/Controls.h"

namespace ziRKnob {
enum TMarkStyle { msLine, msCircle, msGraphic };
const TEnumNames& EnumNamesOf(TMarkStyle);
enum TKnobGraphic { kgNone, kgSmall, kgMedium, kgLarge };
const TEnumNames& EnumNamesOf(TKnobGraphic);
}  // namespace ziRKnob

using ziRKnob::TMarkStyle;
using enum ziRKnob::TMarkStyle;
using ziRKnob::TKnobGraphic;
using enum ziRKnob::TKnobGraphic;

using TKnobChangeEvent = std::function<void(TObject* sender, int value)>;

// The knob's scale, clockwise from straight up: Min at -2.5 radians, the middle of the
// range at 0, Max at +2.5 (Max > Min). KnobPosition is the inverse, rounded to a whole value.
double KnobAngle(double position, int min, int max);
int KnobPosition(double angle, int min, int max);

class TziRKnob : public TCustomControl, public TSchemeRuleControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TziRKnob(TComponent* owner = nullptr);

  bool AllowUserDrag() const { return allowUserDrag_; }
  void SetAllowUserDrag(bool v);
  // The knob's own background colour; it hides the control's colour, which follows
  // ParentColor but is not painted.
  TColor Color() const { return color_; }
  void SetColor(TColor c) override;
  TColor FaceColor() const { return faceColor_; }
  void SetFaceColor(TColor c);
  TColor TickColor() const { return tickColor_; }
  void SetTickColor(TColor c);
  int Position() const { return position_; }
  void SetPosition(int v);
  bool RotationEffect() const { return rotationEffect_; }
  void SetRotationEffect(bool v) { rotationEffect_ = v; }
  TMarkStyle MarkStyle() const { return markStyle_; }
  void SetMarkStyle(TMarkStyle v);
  TKnobGraphic KnobGraphic() const { return knobGraphic_; }
  void SetKnobGraphic(TKnobGraphic v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Min() const { return min_; }
  void SetMin(int v) { min_ = v; }

  // Raised by the Position setter only, with the new position.
  TKnobChangeEvent OnChange;

  // Double buffering on; a button-face background takes the scheme colour.
  void ApplySchemeRule(TColor schemeColour) override;
  void Loaded() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void PositionFromPoint(int x, int y);
  void Compose(TBitmap& bitmap);
  void DrawFace(TCanvas& canvas, int fw, int fh);
  void DrawMark(TCanvas& canvas, int fw, int fh);

  TBitmap knobImage_;
  TBitmap dimpleImage_;
  int max_ = 100, min_ = 0, position_ = 0;
  TColor color_ = clBtnFace, faceColor_ = clSilver, tickColor_ = clBlack;
  bool allowUserDrag_ = false;
  bool dragging_ = false;
  TMarkStyle markStyle_ = msGraphic;
  TKnobGraphic knobGraphic_ = kgMedium;
  bool rotationEffect_ = false;
};
