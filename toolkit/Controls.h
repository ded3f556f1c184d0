#pragma once
// Control bases: TControl (bounds, colour, font, caption, hints, mouse), TWinControl
// (hosts children, aligns and anchors them), TCustomControl (paints itself on a canvas)
// and TCustomPanel (bevels and caption). Each control is shown by a native peer of the
// window system (NativePeer.h), made when first needed.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Component.h"
#include "toolkit/Enums.h"
#include "toolkit/Graphics.h"
#include "toolkit/NativePeer.h"

class TWinControl;

enum TControlStyleFlag : unsigned {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 2,
  csOpaque = 1u << 3,
  csDoubleClicks = 1u << 4,
  csSetCaption = 1u << 5
};
using TControlStyle = unsigned;

struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // 0: no limit
};

class TControl : public TComponent, protected tk::TPeerEvents {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TControl(TComponent* owner = nullptr);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors a);
  TSizeConstraints Constraints;

  TColor Color() const { return color_; }
  virtual void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  const TFont& Font() const { return font_; }
  virtual void SetFont(const TFont& f);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  const std::string& Text() const { return Caption(); }
  void SetText(const std::string& s) { SetCaption(s); }

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& h);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle s);

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);

  bool MouseCapture() const { return mouseCapture_; }
  void SetMouseCapture(bool on);

  void Invalidate();       // paint at the next cycle
  virtual void Repaint();  // paint now
  void Refresh() { Repaint(); }
  void RecreateWnd();  // DestroyWnd then CreateWnd; counts for tests
  int RecreateCount() const { return recreateCount_; }
  void BringToFront();
  // Shown on screen: visible with every parent, its peer made.
  bool Showing() const { return peer_ && peer_->Showing(); }
  bool Focused() const { return peer_ && peer_->Focused(); }
  void SetFocus();

  // The native peer that shows the control, made on first use (HandleNeeded).
  tk::TControlPeer* Peer();
  bool HasPeer() const { return peer_ != nullptr; }

  TNotifyEvent OnClick, OnDblClick, OnResize, OnEnter, OnExit;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  virtual void Resize();
  virtual void CreateWnd() {}
  virtual void DestroyWnd() {}
  virtual void ColorChanged();
  virtual void FontChanged();
  virtual void TextChanged() { Invalidate(); }
  virtual void EnabledChanged() { Invalidate(); }
  void ApplyHint();
  bool EffectiveShowHint() const;
  // Makes the control's peer (of the kind the class shows); Peer() then gives it the
  // control's whole state.
  virtual std::unique_ptr<tk::TControlPeer> CreatePeer();
  // The bounds changed, before the parent realigns and OnResize runs.
  virtual void BoundsChanged(bool resized) { (void)resized; }
  // A top-level window (a form), shown without a parent.
  virtual bool IsWindow() const { return false; }
  // The cursor shown over the control.
  void SetCursor(tk::TCursorKind cursor);

  // The peer's reports.
  void PeerMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void PeerMouseMove(TShiftState shift, int x, int y) override;
  void PeerMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void PeerDoubleClick(TMouseButton button, TShiftState shift, int x, int y) override;
  void PeerFocusChanged(bool focused) override;
  void PeerBoundsChanged(const TRect& bounds) override;

 private:
  friend class TWinControl;
  void ParentColorChanged(TColor c);
  void ParentFontChanged(const TFont& f);
  void ParentShowHintChanged();
  void RecordAnchors();
  bool PeerShown() const;  // whether the peer is to show: visible, and parented or a window

  std::unique_ptr<tk::TControlPeer> peer_;
  bool makingPeer_ = false;
  tk::TCursorKind cursor_ = tk::TCursorKind::Default;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeftTop;
  int anchorRight_ = 0, anchorBottom_ = 0;  // distances kept by right and bottom anchors
  bool anchorsRecorded_ = false;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  std::string caption_, hint_;
  bool showHint_ = false, parentShowHint_ = true;
  bool enabled_ = true, visible_ = true;
  bool doubleBuffered_ = false;
  TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  bool mouseCapture_ = false;
  bool pressedInside_ = false;
  int recreateCount_ = 0;
  bool settingBounds_ = false;
};

// A control that hosts other controls and lays them out by Align and Anchors.
class TWinControl : public TControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TWinControl(TComponent* owner = nullptr);
  ~TWinControl() override;

  // The child controls in the order they were parented.
  const std::vector<TControl*>& Controls() const { return controls_; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  void SetColor(TColor c) override;
  void SetFont(const TFont& f) override;
  // Lays out the aligned children and moves the anchored ones.
  virtual void Realign();
  // The area the aligned children share (the client area less borders).
  virtual TRect AlignArea() const { return ClientRect(); }
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  void SetTabOrderOf(TControl* child, int order);

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void BoundsChanged(bool resized) override;
  void PeerBoundsChanged(const TRect& bounds) override;
  void ChildTabOrderChanged();

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  std::vector<TControl*> controls_;
  int alignDisabled_ = 0;
  bool realigning_ = false;
};

// A windowed control that paints itself on its Canvas in Paint().
class TCustomControl : public TWinControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TCustomControl(TComponent* owner = nullptr);
  // Valid inside Paint: the control's own surface.
  TCanvas& Canvas() { return canvas_; }
  int PaintCount() const { return paintCount_; }

 protected:
  virtual void Paint();
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  // The picture is composed off screen, on the background erased in the control's
  // colour, and shown in one copy.
  void PeerPaint(const TPixelView& picture) override;

 private:
  TCanvas canvas_;
  int paintCount_ = 0;
};

// The platform's panel: caption, bevels, border and alignment of the caption.
class TCustomPanel : public TCustomControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TCustomPanel(TComponent* owner = nullptr);

  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool v) { fullRepaint_ = v; }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode v) { dragMode_ = v; }
  TRect AlignArea() const override;

 protected:
  void Paint() override;
  // Draws a 3D frame of the given width inside r and shrinks r by it.
  static void Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight, int width);

 private:
  TBevelCut bevelInner_ = bvNone, bevelOuter_ = bvRaised;
  int bevelWidth_ = 1, borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
  bool fullRepaint_ = true, locked_ = false, autoSize_ = false;
  TDragMode dragMode_ = dmManual;
};
