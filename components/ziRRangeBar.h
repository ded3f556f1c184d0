#pragma once
// TziRRangeBar: a bar with a track and two thumbs, A and B, that select a range of integer
// values between Min and Max. The user drags one thumb, drags both at once by the space
// between them (with Push), or presses beside the thumbs to page the nearer one away from
// the other by a tenth of the scale. Horizontal or vertical, with tick marks on the track
// or beside it, a hint over each thumb and another over the rest of the bar.
#include <string>

#include "support/SchemeRule.h"
#include "toolkit/Controls.h"

namespace ziRRangeBar {
enum TLayoutStyle { etVertical, etHorizontal };
const TEnumNames& EnumNamesOf(TLayoutStyle);
enum TTickmarksStyle { tmNone, tmInside, tmOutside };
const TEnumNames& EnumNamesOf(TTickmarksStyle);
}  // namespace ziRRangeBar

using ziRRangeBar::TLayoutStyle;
using enum ziRRangeBar::TLayoutStyle;
using ziRRangeBar::TTickmarksStyle;
using enum ziRRangeBar::TTickmarksStyle;

class TziRRangeBar : public TCustomControl, public TSchemeRuleControl {
 public:
  static const TMetaClass& StaticMetaClass();
  // Own properties, then those republished from the control base.
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TziRRangeBar(TComponent* owner = nullptr);

  int Max() const { return max_; }
  void SetMax(int v);
  int Min() const { return min_; }
  void SetMin(int v);
  TColor ThumbAColor() const { return thumbs_[A].Color; }
  void SetThumbAColor(TColor c) { SetColorField(thumbs_[A].Color, c); }
  TColor ThumbBColor() const { return thumbs_[B].Color; }
  void SetThumbBColor(TColor c) { SetColorField(thumbs_[B].Color, c); }
  int ThumbWidth() const { return thumbWidth_; }
  void SetThumbWidth(int v);
  TColor TicksColor() const { return ticksColor_; }
  void SetTicksColor(TColor c) { SetColorField(ticksColor_, c); }
  // The bar's own background colour; the control base's colour is not painted.
  TColor Color() const { return color_; }
  void SetColor(TColor c) override { SetColorField(color_, c); }
  TColor GaugeColor() const { return gaugeColor_; }
  void SetGaugeColor(TColor c) { SetColorField(gaugeColor_, c); }
  TColor RangeColor() const { return rangeColor_; }
  void SetRangeColor(TColor c) { SetColorField(rangeColor_, c); }
  int ThumbAPosition() const { return thumbs_[A].Position; }
  void SetThumbAPosition(int v) { WritePosition(A, v); }
  int ThumbBPosition() const { return thumbs_[B].Position; }
  void SetThumbBPosition(int v) { WritePosition(B, v); }
  const std::string& ThumbAHint() const { return thumbs_[A].Hint; }
  void SetThumbAHint(const std::string& s) { thumbs_[A].Hint = s; }
  const std::string& ThumbBHint() const { return thumbs_[B].Hint; }
  void SetThumbBHint(const std::string& s) { thumbs_[B].Hint = s; }
  const std::string& RangeHint() const { return rangeHint_; }
  void SetRangeHint(const std::string& s) { rangeHint_ = s; }
  TLayoutStyle LayoutStyle() const { return layoutStyle_; }
  // A live bar swaps its width and height and recreates its window; a bar being loaded
  // or updated keeps its size.
  void SetLayoutStyle(TLayoutStyle v);
  TTickmarksStyle TickMarksStyle() const { return tickMarksStyle_; }
  void SetTickMarksStyle(TTickmarksStyle v);
  bool CrossOver() const { return crossOver_; }
  void SetCrossOver(bool v) { SetFlag(crossOver_, v); }
  bool Push() const { return push_; }
  void SetPush(bool v) { SetFlag(push_, v); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { SetFlag(readOnly_, v); }
  int NonCrossMin() const { return nonCrossMin_; }
  void SetNonCrossMin(int v);
  int Frequency() const { return frequency_; }
  void SetFrequency(int v);

  // Called after a press that pages and on every pointer move; never by a property write.
  TNotifyEvent OnChange;

  // Double buffering on; a button-face background takes the scheme colour.
  void ApplySchemeRule(TColor schemeColour) override;

  // Composes the whole picture of the bar at its client size into bitmap, as a paint puts
  // it on the screen, and records the thumb centres and track extents it used.
  void PaintTo(TBitmap& bitmap);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  enum ThumbIndex { A, B };
  // What a drag moves.
  enum GrabbedPart { gpRange = 0, gpThumbA = 1, gpThumbB = 2 };

  struct TMargins {
    int Left = 0, Top = 0, Bottom = 0, Right = 0;
  };
  struct TThumb {
    int Position = 0;
    TColor Color = clBtnFace;
    std::string Hint;
    int PressPoint = 0;     // pointer coordinate along the bar at the press that began a drag
    int PressPosition = 0;  // Position at that press
    int Pixel = 0;          // centre along the bar, as the last paint computed it
    int TrackExtent = 0;    // as the last paint computed it
  };

  void SetColorField(TColor& field, TColor c);
  void SetFlag(bool& field, bool v);
  // The position write rules: the value clamped to [Min, Max]; without CrossOver the
  // other thumb stays NonCrossMin away, pushed (Push) or refusing the write.
  void WritePosition(ThumbIndex i, long long v);
  void PlacePair(long long a);
  void ClampPosition(ThumbIndex i);
  void UpdateMargins();

  bool Horizontal() const { return layoutStyle_ == etHorizontal; }
  int Half() const { return thumbWidth_ / 2; }
  long long Span() const { return static_cast<long long>(max_) - min_; }
  int Along(int x, int y) const { return Horizontal() ? x : y; }
  bool HitThumb(ThumbIndex i, int c) const;
  bool HitRange(int c) const;
  void StartDrag(ThumbIndex i, int c);
  void DragThumb(ThumbIndex i, int c);
  void Page(int c);
  void ChangeHint(int c);
  void Changed();

  void ComputePixels();
  void PaintRange(TCanvas& canvas, int w, int h);
  void PaintTicks(TCanvas& canvas, int w, int h);
  void PaintFrame(TCanvas& canvas, int w, int h);
  void PaintThumb(TCanvas& canvas, const TThumb& thumb, int w, int h);

  TMargins margins_;  // thumb B's are always the same as thumb A's
  TThumb thumbs_[2];
  std::string rangeHint_;
  bool crossOver_ = true, readOnly_ = false, push_ = false;
  int nonCrossMin_ = 0, frequency_ = 1;
  TColor ticksColor_ = clGray, color_ = clBtnFace, gaugeColor_ = clSilver, rangeColor_ = clWhite;
  int max_ = 20, min_ = 0;
  bool grabbing_ = false;
  int thumbWidth_ = 10;
  TLayoutStyle layoutStyle_ = etHorizontal;
  TTickmarksStyle tickMarksStyle_ = tmOutside;
  GrabbedPart grabbedPart_ = gpRange;
};
