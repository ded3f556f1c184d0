#pragma once
// TziRPanelGrad: a panel filled with a two-colour gradient in one of seven styles, with its
// caption, bevels and a one-pixel border on a chosen set of sides; it can be dragged with
// the left button to move itself or its parent.
#include <QObject>

#include <memory>

#include "support/SchemeRule.h"
#include "toolkit/Controls.h"

class TDrawingSurface;

namespace ziRPanelGrad {
Q_NAMESPACE
enum TWhoToMove { mwNone, mwSelf, mwParent };
Q_ENUM_NS(TWhoToMove)
enum TGradientStyle { gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic, gsRectangle, gsXP };
Q_ENUM_NS(TGradientStyle)
enum TBorderLines { blAll, blNone, blNotLeft, blNotTop, blNotBottom, blNotRight, blHorizontal, blVertical };
Q_ENUM_NS(TBorderLines)
}  // namespace ziRPanelGrad

using ziRPanelGrad::TWhoToMove;
using enum ziRPanelGrad::TWhoToMove;
using ziRPanelGrad::TGradientStyle;
using enum ziRPanelGrad::TGradientStyle;
using ziRPanelGrad::TBorderLines;
using enum ziRPanelGrad::TBorderLines;

class TziRPanelGrad : public TCustomPanel, public TSchemeRuleControl {
  Q_OBJECT
  // Published, in this order; the six own properties have no declared default.
  Q_PROPERTY(ziRPanelGrad::TWhoToMove MoveWho READ MoveWho WRITE SetMoveWho)
  Q_PROPERTY(TColor BeginColor READ BeginColor WRITE SetBeginColor)
  Q_PROPERTY(TColor EndColor READ EndColor WRITE SetEndColor)
  Q_PROPERTY(TColor BorderColor READ BorderColor WRITE SetBorderColor)
  Q_PROPERTY(ziRPanelGrad::TGradientStyle GradientStyle READ GradientStyle WRITE SetGradientStyle)
  Q_PROPERTY(ziRPanelGrad::TBorderLines BorderLines READ BorderLines WRITE SetBorderLines)
  Q_PROPERTY(tk::TAlign Align READ Align WRITE SetAlign)
  Q_PROPERTY(tk::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(tk::TAnchors Anchors READ Anchors WRITE SetAnchors)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(tk::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
  Q_PROPERTY(tk::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
  Q_PROPERTY(tk::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(tk::TDragMode DragMode READ DragMode WRITE SetDragMode)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(bool FullRepaint READ FullRepaint WRITE SetFullRepaint)
  Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(TFont Font READ Font WRITE SetFont)
  Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
  Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_CLASSINFO("default:Align", "alNone")
  Q_CLASSINFO("default:Alignment", "taCenter")
  Q_CLASSINFO("default:Anchors", "[akLeft, akTop]")
  Q_CLASSINFO("default:AutoSize", "False")
  Q_CLASSINFO("default:BevelInner", "bvNone")
  Q_CLASSINFO("default:BevelOuter", "bvRaised")
  Q_CLASSINFO("default:BevelWidth", "1")
  Q_CLASSINFO("default:BorderWidth", "0")
  Q_CLASSINFO("default:BorderStyle", "bsNone")
  Q_CLASSINFO("default:Enabled", "True")
  Q_CLASSINFO("default:FullRepaint", "True")
  Q_CLASSINFO("default:Locked", "False")
  Q_CLASSINFO("default:ParentColor", "False")
  Q_CLASSINFO("default:ParentFont", "True")
  Q_CLASSINFO("default:ParentShowHint", "True")
  Q_CLASSINFO("default:TabOrder", "-1")
  Q_CLASSINFO("default:TabStop", "False")
  Q_CLASSINFO("default:Visible", "True")
  Q_CLASSINFO("notStoredWhen:Font", "ParentFont")
  Q_CLASSINFO("notStoredWhen:ShowHint", "ParentShowHint")

 public:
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
