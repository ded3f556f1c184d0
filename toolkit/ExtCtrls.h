#pragma once
// The panel and the splitter; the timer (Timer.h).
#include <memory>

#include "toolkit/Controls.h"
#include "toolkit/Timer.h"

// The platform's panel: TCustomPanel with everything public.
class TPanel : public TCustomPanel {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TPanel(TComponent* owner = nullptr) : TCustomPanel(owner) {}
};

// A bar that resizes the control aligned before it, on the same side, by dragging.
// The resized control keeps at least MinSize pixels (and its own Constraints), and the
// space left beside it at least MinSize too. It paints itself in its Color.
class TSplitter : public TControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TSplitter(TComponent* owner = nullptr);
  int MinSize() const { return minSize_; }
  void SetMinSize(int v) { minSize_ = v; }
  // The control that dragging resizes: the visible one aligned as the splitter whose
  // edge touches the splitter's leading edge; nullptr when there is none.
  TControl* ResizedControl() const;
  TNotifyEvent OnMoved;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Resize() override;
  // Painted in its colour: the picture comes erased in it.
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;

 private:
  bool Vertical() const { return Align() == alLeft || Align() == alRight; }
  int PositionInParent(int x, int y) const;  // along the direction of the drag
  int MaxSizeOf(TControl* control) const;
  void UpdateCursor();

  int minSize_ = 30;
  TControl* dragged_ = nullptr;
  int dragStart_ = 0, startSize_ = 0;
};
