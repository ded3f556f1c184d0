// The Qt backend's native peers: each control is shown by a widget of its own (THost)
// placed in its parent's, which forwards the mouse, focus, geometry, paint and close
// events; a system control is a Qt widget (the face) filling that widget.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"
#include "toolkit/NativePeer.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Builds the state from the buttons held after the event. Qt leaves a released button out of
// buttons(), so a plain left press passes ssLeft to PeerMouseDown, while its release passes 0 to
// PeerMouseUp; the button itself travels separately.
TShiftState ShiftFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Returns false for buttons other than these three and leaves out unset, so a caller must test the
// result before it reads out. The mouse handlers drop the event in that case.
bool ButtonFrom(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton:
      out = mbLeft;
      return true;
    case Qt::RightButton:
      out = mbRight;
      return true;
    case Qt::MiddleButton:
      out = mbMiddle;
      return true;
    default:
      return false;
  }
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

class TQtPeer;

// The widget of a control: it forwards what happens to it to the control.
class THost : public QWidget {
 public:
  // The peer is still under construction when it makes its host, so only the reference may be kept
  // here and nothing called on it. Mouse tracking delivers moves with no button held. Without
  // WA_NoMousePropagation an unaccepted event would climb to the parent's host and be reported a
  // second time, by the parent control.
  THost(TQtPeer& peer, tk::TPeerEvents& events) : peer_(peer), events_(events) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    pal.setColor(QPalette::WindowText, ToQColor(clWindowText));
    setPalette(pal);
  }

  // Set while SetBounds runs, so that geometry set by the program is not sent back as
  // PeerBoundsChanged. Moves and resizes that reach the host at other times are reported.
  bool settingBounds = false;
  // Chooses the branch in paintEvent: when true the control draws its own pixels through
  // PeerPaint, when false the peer's Paint draws.
  bool painted = false;
  // The control's colour: the ground on which PeerPaint draws, and the source for the peer's
  // palette. SetColor changes it.
  TColor color = clBtnFace;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!ButtonFrom(e->button(), b)) return;
    QPoint p = e->position().toPoint();
    events_.PeerMouseDown(b, ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    events_.PeerMouseMove(ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!ButtonFrom(e->button(), b)) return;
    QPoint p = e->position().toPoint();
    events_.PeerMouseUp(b, ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  // Qt sends the second press of a double click here instead of to mousePressEvent, so the control
  // gets down, up, double click, up, with no second PeerMouseDown.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!ButtonFrom(e->button(), b)) return;
    QPoint p = e->position().toPoint();
    events_.PeerDoubleClick(b, ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    events_.PeerFocusChanged(true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    events_.PeerFocusChanged(false);
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    if (!settingBounds) ReportBounds();
  }
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  // The control decides whether the window closes. The user's close button and RequestClose both
  // end up here, since QWidget::close sends this event; when ignored, the window stays open.
  void closeEvent(QCloseEvent* e) override {
    if (events_.PeerCloseQuery())
      e->accept();
    else
      e->ignore();
  }

 private:
  // Right and bottom are exclusive: x 10 and width 100 give a right edge of 110, where
  // QRect::right() would say 109. Bounds() uses the same rule.
  void ReportBounds() {
    QRect g = geometry();
    events_.PeerBoundsChanged({g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
  }

  TQtPeer& peer_;
  tk::TPeerEvents& events_;
  std::vector<TPixel> picture_;  // the off-screen picture of the last paint
};

// Base of the peers: it owns the host and sends most settings to Face(), so one implementation
// serves controls with and without a Qt widget of their own. The base class is virtual so that a
// peer that also implements a control-specific interface can share a single TControlPeer with it.
class TQtPeer : public virtual tk::TControlPeer {
 public:
  TQtPeer(tk::TPeerEvents& events) : events_(events), host_(new THost(*this, events)) {}
  // A parent widget deletes its children, so the host may already be gone; the QPointer is then
  // null and the delete does nothing. The face is a child of the host and goes with it.
  ~TQtPeer() override { delete host_.data(); }

  QWidget* Host() const { return host_; }
  // Falls back to the host until SetFace has run, which is what containers, labels, painted
  // controls and forms rely on.
  QWidget* Face() const { return face_ ? face_.data() : host_.data(); }
  tk::TPeerEvents& Events() const { return events_; }

  // A null parent, or a peer of another kind, makes the cast yield null and leaves the host
  // without a parent. Qt hides a widget when its parent changes, so visibility has to be set again
  // afterwards.
  void SetParent(tk::TControlPeer* parent) override {
    auto* p = dynamic_cast<TQtPeer*>(parent);
    host_->setParent(p ? p->Host() : nullptr);
  }
  void SetBounds(const TRect& r) override {
    host_->settingBounds = true;
    host_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    host_->settingBounds = false;
    // Qt holds back the resize event of a hidden widget until it is shown, so the face is sized
    // here at once instead of waiting for resizeEvent.
    HostResized();
  }
  TRect Bounds() const override {
    QRect g = host_->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
  }
  void SetVisible(bool visible) override { host_->setVisible(visible); }
  bool Showing() const override { return host_->isVisible(); }
  // Disabling the host also disables the face inside it. The flag remembers the control's own
  // setting, whereas Qt's isEnabled also turns false under a disabled parent.
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    host_->setEnabled(enabled);
  }
  void SetColor(TColor color) override {
    host_->color = color;
    ApplyPalette();
  }
  // The font carries the text colour too, so the palette has to be renewed along with it.
  void SetFont(const TFont& font) override {
    font_ = font;
    Face()->setFont(QtFont(font));
    ApplyPalette();
  }
  void SetText(const std::string&) override {}
  void SetHint(const std::string& hint) override {
    QString tip = Q(hint);
    if (Face()->toolTip() != tip) Face()->setToolTip(tip);
  }
  void ShowHintAt(TPoint p) override {
    QToolTip::showText(host_->mapToGlobal(QPoint(p.X, p.Y)), host_->toolTip(), host_);
  }
  // StrongFocus accepts focus by Tab and by click, NoFocus by neither. SetFocus can still give the
  // focus from the program.
  void SetTabStop(bool tabStop) override { Face()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); }
  // Default removes the host's own cursor, so the one of its parent shows through; it does not
  // force an arrow.
  void SetCursor(tk::TCursorKind cursor) override {
    switch (cursor) {
      case tk::TCursorKind::Default:
        host_->unsetCursor();
        break;
      case tk::TCursorKind::SizeWE:
        host_->setCursor(Qt::SplitHCursor);
        break;
      case tk::TCursorKind::SizeNS:
        host_->setCursor(Qt::SplitVCursor);
        break;
    }
  }
  void Invalidate() override { host_->update(); }
  // repaint draws before it returns, unlike Invalidate, whose requests Qt merges and serves later.
  // A hidden host cannot be drawn at once, so it only gets the request.
  void PaintNow() override {
    if (host_->isVisible())
      host_->repaint();
    else
      host_->update();
  }
  // While captured, the host receives the mouse events even when the pointer is outside it, so the
  // reported coordinates can be negative or beyond its size. Each capture needs its release, or
  // other widgets get no mouse input.
  void SetCapture(bool capture) override {
    if (capture)
      host_->grabMouse();
    else
      host_->releaseMouse();
  }
  void SetFocus() override { Face()->setFocus(); }
  bool Focused() const override { return Face()->hasFocus(); }
  void BringToFront() override { host_->raise(); }
  TPoint ClientToScreen(TPoint p) const override {
    QPoint q = host_->mapToGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
  }
  TPoint ScreenToClient(TPoint p) const override {
    QPoint q = host_->mapFromGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
  }
  void* NativeHandle() const override { return host_.data(); }

  // The host's size changed: the face fills it.
  virtual void HostResized() {
    if (face_) face_->setGeometry(0, 0, host_->width(), host_->height());
  }
  // Draws the picture of a painted peer.
  virtual void Paint(QPainter& p) { (void)p; }

 protected:
  // Makes widget (a new child of the host) the peer's face: it takes colour, font, hint
  // and focus.
  void SetFace(QWidget* widget) {
    face_ = widget;
    // Many Qt controls accept focus from the start; this takes that away until SetTabStop grants
    // it.
    widget->setFocusPolicy(Qt::NoFocus);
    HostResized();
  }
  // Starts from the face's present palette and replaces two roles, so the others keep their
  // values. It is virtual because edit fields take their colours from further roles.
  virtual void ApplyPalette() {
    QWidget* face = Face();
    QPalette pal = face->palette();
    pal.setColor(QPalette::Window, ToQColor(host_->color));
    pal.setColor(QPalette::WindowText, ToQColor(font_.Color));
    face->setPalette(pal);
  }
  TColor Color() const { return host_->color; }
  const TFont& Font() const { return font_; }
  bool Enabled() const { return enabled_; }

 private:
  tk::TPeerEvents& events_;
  QPointer<THost> host_;
  QPointer<QWidget> face_;
  TFont font_;
  bool enabled_ = true;
};

void THost::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The face is fitted before the bounds are reported, so a control that reacts to
  // PeerBoundsChanged finds its face at the new size.
  peer_.HostResized();
  if (!settingBounds) ReportBounds();
}

// Either the peer paints straight on the widget, or the control fills an off-screen picture that
// is then copied to it. The second way gives the control plain pixels to draw on and shows them
// only when complete.
void THost::paintEvent(QPaintEvent*) {
  if (!painted) {
    QPainter p(this);
    peer_.Paint(p);
    return;
  }
  const int w = width(), h = height();
  // With no area there is no picture to make, but the control is still told to paint, with an
  // empty view.
  if (w <= 0 || h <= 0) {
    events_.PeerPaint({});
    return;
  }
  // Each paint starts from the control's plain colour, so whatever the control leaves undrawn
  // shows it and nothing remains of the last picture. The size is widened before the
  // multiplication, so the product is not computed in int. The vector keeps its memory between
  // paints of equal size.
  picture_.assign(std::size_t(w) * h, PixelOf(ColorToRGB(color)));
  const TPixelView view{picture_.data(), w, h, w};
  events_.PeerPaint(view);
  QPainter p(this);
  // Source mode replaces the widget's pixels with the picture's instead of blending them by alpha.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, QtImageView(view));
}

// ---- containers and painted controls

class TQtContainerPeer : public TQtPeer {
 public:
  TQtContainerPeer(tk::TPeerEvents& events, tk::TContainerStyle style) : TQtPeer(events) {
    // Qt then fills the host with its palette's Window colour, which ApplyPalette sets. With
    // another style the host draws no ground of its own, and the parent's shows through.
    if (style == tk::TContainerStyle::Filled) Host()->setAutoFillBackground(true);
  }
};

class TQtPaintedPeer : public TQtPeer {
 public:
  // Host() hands out a plain QWidget, but the base constructor always makes a THost, so the static
  // cast holds. The flag sends paint events to the control's PeerPaint.
  explicit TQtPaintedPeer(tk::TPeerEvents& events) : TQtPeer(events) { static_cast<THost*>(Host())->painted = true; }
};

// ---- label

constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

// A label has no face: it leaves the host's painted flag false, so paintEvent calls the Paint
// below, which draws the text on the host. Its setters therefore only store the value and ask for
// a repaint.
class TQtLabelPeer : public TQtPeer, public tk::TLabelPeer {
 public:
  using TQtPeer::TQtPeer;
  void SetText(const std::string& text) override {
    text_ = Q(text);
    Host()->update();
  }
  void SetTransparent(bool transparent) override {
    transparent_ = transparent;
    Host()->update();
  }
  // Measures with the same font and flags that Paint draws with, so a label given this size fits
  // its text. The mnemonic flag leaves the marker out: "&File" is measured as "File". Line breaks
  // in the text add to the height.
  TPoint TextExtent(const std::string& text) const override {
    QSize size = QFontMetrics(QtFont(Font())).size(kLabelFlags, Q(text));
    return {size.width(), size.height()};
  }
  void Paint(QPainter& p) override {
    QRect r = Host()->rect();
    // When transparent, the ground is skipped and what the parent drew stays visible behind the
    // text.
    if (!transparent_) p.fillRect(r, ToQColor(Color()));
    p.setFont(QtFont(Font()));
    p.setPen(ToQColor(Enabled() ? Font().Color : clGrayText));
    p.drawText(r, kLabelFlags, text_);
  }

 private:
  QString text_;
  bool transparent_ = false;
};

// ---- edits

// Edit fields show their colour as the field's background.
template <class Base>
class TQtFieldPeer : public TQtPeer, public Base {
 public:
  using TQtPeer::TQtPeer;

 protected:
  // Runs after the base has set the Window roles: Qt draws the inside of an entry field with Base
  // and its text with Text, so the control's colours have to go there as well.
  void ApplyPalette() override {
    TQtPeer::ApplyPalette();
    QPalette pal = Face()->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    pal.setColor(QPalette::Text, ToQColor(Font().Color));
    Face()->setPalette(pal);
  }
};

class TQtEditPeer : public TQtFieldPeer<tk::TEditPeer> {
 public:
  explicit TQtEditPeer(tk::TPeerEvents& events) : TQtFieldPeer(events), edit_(new QLineEdit(Host())) {
    SetFace(edit_);
    // The lambda holds this; the connection ends with the line edit, which the base destructor
    // deletes together with the host.
    QObject::connect(edit_, &QLineEdit::textChanged,
                     [this](const QString& text) { Events().PeerTextChanged(text.toStdString()); });
  }
  // Text set by the program is not reported: with signals blocked, setting "abc" is silent, while
  // a typed "d" afterwards reports "abcd". Equal text returns early, which keeps the user's caret
  // and selection where they are.
  void SetText(const std::string& text) override {
    QString t = Q(text);
    if (edit_->text() == t) return;
    QSignalBlocker block(edit_);
    edit_->setText(t);
    edit_->setCursorPosition(0);  // a text set by the program shows from its start
  }
  std::string Text() const override { return edit_->text().toStdString(); }
  void SetReadOnly(bool readOnly) override { edit_->setReadOnly(readOnly); }

 private:
  QLineEdit* edit_;
};

// Reports the user's input before it reaches the memo.
class TInputWatch : public QObject {
 public:
  TInputWatch(QObject* parent, tk::TPeerEvents& events) : QObject(parent), events_(events) {}
  // Only observes: the base filter returns false, so the event goes on to the memo. One key can
  // arrive both as ShortcutOverride and as KeyPress, so PeerUserInput may come twice for a single
  // stroke and must bear repetition.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::DragEnter:
      case QEvent::Drop:
        events_.PeerUserInput();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  tk::TPeerEvents& events_;
};

class TQtMemoPeer : public TQtFieldPeer<tk::TMemoPeer> {
 public:
  explicit TQtMemoPeer(tk::TPeerEvents& events) : TQtFieldPeer(events), edit_(new QPlainTextEdit(Host())) {
    // The watch is a child of the edit and dies with it. It is installed twice because keys go to
    // the edit itself, while mouse and drop events go to its viewport.
    auto* watch = new TInputWatch(edit_, events);
    edit_->installEventFilter(watch);
    edit_->viewport()->installEventFilter(watch);
    // Tab moves on to the next control instead of entering a tab character.
    edit_->setTabChangesFocus(true);
    SetFace(edit_);
    QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
      if (!appending_) Events().PeerTextChanged(edit_->toPlainText().toStdString());
    });
  }
  void SetReadOnly(bool readOnly) override { edit_->setReadOnly(readOnly); }
  // The bars are either permanently there or permanently absent; Qt's default of showing them when
  // needed is not used.
  void SetScrollBars(bool horizontal, bool vertical) override {
    edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
  void SetWordWrap(bool wrap) override {
    edit_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
  // Counts paragraphs, not the rows that word wrap makes of them. "a\nb" has two, and an empty
  // memo still has one.
  int LineCount() const override { return edit_->document()->blockCount(); }
  // An index outside the document finds an invalid block, whose text is empty.
  std::string Line(int index) const override {
    return edit_->document()->findBlockByNumber(index).text().toStdString();
  }
  // Adds the text exactly as given, without a line break: "a" and then "b" make "ab". Inserting
  // through a cursor on the document works in a read-only memo too. The flag keeps textChanged
  // from reporting the program's own insertion as a change.
  void Append(const std::string& text) override {
    appending_ = true;
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Q(text));
    appending_ = false;
    // The caret follows the new text into view, as in the platform's memo.
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
  }
  void Clear() override {
    appending_ = true;
    edit_->clear();
    appending_ = false;
  }
  // Positions count UTF-16 units, not the bytes of the std::string texts: "é" is one position but
  // two UTF-8 bytes. A line break counts as one.
  int SelStart() const override { return edit_->textCursor().position(); }
  void SetSelStart(int position) override {
    QTextCursor cursor(edit_->document());
    // characterCount includes the document's closing paragraph mark, so the last valid position is
    // one less: "abc" counts 4 and allows 0 to 3, an empty memo allows only 0. setPosition would
    // refuse a value outside that range.
    cursor.setPosition(std::clamp(position, 0, edit_->document()->characterCount() - 1));
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
  }

 private:
  QPlainTextEdit* edit_;
  bool appending_ = false;
};

// ---- buttons, check boxes, status bar

class TQtButtonPeer : public TQtPeer {
 public:
  explicit TQtButtonPeer(tk::TPeerEvents& events) : TQtPeer(events), button_(new QPushButton(Host())) {
    button_->setAutoDefault(false);
    SetFace(button_);
    QObject::connect(button_, &QPushButton::clicked, [this] { Events().PeerClicked(); });
  }
  // An ampersand marks the shortcut letter: "&Open" shows as "Open" and is pressed by Alt+O, which
  // arrives as a click like any other.
  void SetText(const std::string& text) override { button_->setText(Q(text)); }

 private:
  QPushButton* button_;
};

class TQtCheckBoxPeer : public TQtPeer, public tk::TCheckBoxPeer {
 public:
  explicit TQtCheckBoxPeer(tk::TPeerEvents& events) : TQtPeer(events), box_(new QCheckBox(Host())) {
    // A QCheckBox does not fill its own ground, so without this the control's colour would not
    // show.
    box_->setAutoFillBackground(true);
    SetFace(box_);
    // toggled follows each change of the mark, so SetChecked with a new value also produces
    // PeerClicked, while setting the value it already has produces nothing.
    QObject::connect(box_, &QCheckBox::toggled, [this] { Events().PeerClicked(); });
  }
  void SetText(const std::string& text) override { box_->setText(Q(text)); }
  bool Checked() const override { return box_->isChecked(); }
  void SetChecked(bool checked) override { box_->setChecked(checked); }

 private:
  QCheckBox* box_;
};

class TQtStatusBarPeer : public TQtPeer, public tk::TStatusBarPeer {
 public:
  explicit TQtStatusBarPeer(tk::TPeerEvents& events) : TQtPeer(events), bar_(new QStatusBar(Host())) {
    bar_->setAutoFillBackground(true);
    bar_->setSizeGripEnabled(true);
    SetFace(bar_);
  }
  std::string SimpleText() const override { return bar_->currentMessage().toStdString(); }
  // Without a timeout the message stays until another one replaces it.
  void SetSimpleText(const std::string& text) override { bar_->showMessage(Q(text)); }

 private:
  QStatusBar* bar_;
};

// ---- lists and numbers

class TQtComboBoxPeer : public TQtPeer, public tk::TComboBoxPeer {
 public:
  explicit TQtComboBoxPeer(tk::TPeerEvents& events) : TQtPeer(events), combo_(new QComboBox(Host())) {
    SetFace(combo_);
    // The signal comes for a choice by the user and for SetItemIndex alike, provided that the
    // index really changes.
    QObject::connect(combo_, &QComboBox::currentIndexChanged, [this] { Events().PeerValueChanged(); });
  }
  void SetItems(const std::vector<std::string>& items) override {
    // Clearing sets the index to -1 and the first item added makes it 0. These steps would each be
    // reported as a change of value, so they are kept silent. The former choice is not restored;
    // the caller has to set the index again.
    QSignalBlocker quiet(combo_);
    combo_->clear();
    for (const std::string& item : items) combo_->addItem(Q(item));
  }
  int ItemIndex() const override { return combo_->currentIndex(); }
  void SetItemIndex(int index) override { combo_->setCurrentIndex(index); }

 private:
  QComboBox* combo_;
};

class TQtSpinEditPeer : public TQtPeer, public tk::TRangePeer {
 public:
  explicit TQtSpinEditPeer(tk::TPeerEvents& events) : TQtPeer(events), spin_(new QSpinBox(Host())) {
    SetFace(spin_);
    QObject::connect(spin_, &QSpinBox::valueChanged, [this] { Events().PeerValueChanged(); });
  }
  // Qt pulls the value into the new range: with value 20, a range of 0 to 10 makes it 10 and
  // triggers PeerValueChanged. SetValue is limited to the range as well, so the range must be set
  // before a value that needs it.
  void SetRange(int min, int max) override { spin_->setRange(min, max); }
  int Min() const override { return spin_->minimum(); }
  int Max() const override { return spin_->maximum(); }
  int Value() const override { return spin_->value(); }
  void SetValue(int value) override { spin_->setValue(value); }

 private:
  QSpinBox* spin_;
};

class TQtTrackBarPeer : public TQtPeer, public tk::TRangePeer {
 public:
  explicit TQtTrackBarPeer(tk::TPeerEvents& events) : TQtPeer(events), slider_(new QSlider(Qt::Horizontal, Host())) {
    slider_->setAutoFillBackground(true);
    // Replaces Qt's starting range of 0 to 99 until SetRange is called.
    slider_->setRange(0, 10);
    slider_->setTickPosition(QSlider::TicksBelow);
    SetFace(slider_);
    QObject::connect(slider_, &QSlider::valueChanged, [this] { Events().PeerValueChanged(); });
  }
  void SetRange(int min, int max) override { slider_->setRange(min, max); }
  int Min() const override { return slider_->minimum(); }
  int Max() const override { return slider_->maximum(); }
  int Value() const override { return slider_->value(); }
  void SetValue(int value) override { slider_->setValue(value); }

 private:
  QSlider* slider_;
};

// ---- pages, calendar, grid

class TQtPageControlPeer : public TQtPeer, public tk::TPageControlPeer {
 public:
  explicit TQtPageControlPeer(tk::TPeerEvents& events) : TQtPeer(events), tabs_(new QTabWidget(Host())) {
    SetFace(tabs_);
    // Besides a click on a tab, the first page added raises this too, because the current index
    // goes from -1 to 0. The control must be ready for PeerValueChanged while its pages are still
    // being built.
    QObject::connect(tabs_, &QTabWidget::currentChanged, [this] { Events().PeerValueChanged(); });
  }
  // The tab widget holds the pages' widgets and lays them out.
  void AddPage(tk::TControlPeer* page, const std::string& caption) override {
    // The page must be a peer of this backend, as the cast is not checked. addTab gives the page's
    // host a new parent inside the tab widget.
    tabs_->addTab(dynamic_cast<TQtPeer*>(page)->Host(), Q(caption));
  }
  // Qt takes the page out of the tabs without deleting its widget, which still belongs to the
  // page's own peer.
  void RemovePage(int index) override { tabs_->removeTab(index); }
  void SetPageCaption(int index, const std::string& caption) override { tabs_->setTabText(index, Q(caption)); }
  int ActivePage() const override { return tabs_->currentIndex(); }
  void SetActivePage(int index) override { tabs_->setCurrentIndex(index); }

 private:
  QTabWidget* tabs_;
};

class TQtCalendarPeer : public TQtPeer, public tk::TCalendarPeer {
 public:
  explicit TQtCalendarPeer(tk::TPeerEvents& events) : TQtPeer(events), calendar_(new QCalendarWidget(Host())) {
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    SetFace(calendar_);
  }
  // No signal of the calendar is connected, so the control learns the chosen date by asking here.
  // Months and days count from 1.
  void Date(int& year, int& month, int& day) const override {
    QDate d = calendar_->selectedDate();
    year = d.year();
    month = d.month();
    day = d.day();
  }
  void SetDate(int year, int month, int day) override { calendar_->setSelectedDate(QDate(year, month, day)); }

 private:
  QCalendarWidget* calendar_;
};

class TQtGridPeer : public TQtFieldPeer<tk::TGridPeer> {
 public:
  explicit TQtGridPeer(tk::TPeerEvents& events) : TQtFieldPeer(events), table_(new QTableWidget(Host())) {
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // Rows get this height in pixels, as the peer offers no setting for single rows. The hidden
    // header still governs the sizes.
    table_->verticalHeader()->setDefaultSectionSize(24);
    table_->horizontalHeader()->setMinimumSectionSize(0);
    SetFace(table_);
  }
  void SetColCount(int count) override { table_->setColumnCount(count); }
  void SetRowCount(int count) override { table_->setRowCount(count); }
  int RowCount() const override { return table_->rowCount(); }
  void SetColWidth(int index, int width) override { table_->setColumnWidth(index, width); }
  // The interface names the column first, Qt the row. A cell that was never filled has no item and
  // reads as empty.
  std::string Cell(int col, int row) const override {
    const QTableWidgetItem* item = table_->item(row, col);
    return item ? item->text().toStdString() : std::string();
  }
  // The column and row counts must already cover the cell. The table owns the new item and deletes
  // the one it replaces.
  void SetCell(int col, int row, const std::string& text) override {
    table_->setItem(row, col, new QTableWidgetItem(Q(text)));
  }

 private:
  QTableWidget* table_;
};

// ---- forms and their menus

// Shows a menu bar or menu, and every submenu under it, in the font.
void SetMenuFont(QWidget* container, const QFont& font) {
  // The submenus are made without a parent widget, so they would not inherit a font set on the bar
  // later; hence the walk through every level.
  container->setFont(font);
  for (QAction* action : container->actions())
    if (QMenu* menu = action->menu()) SetMenuFont(menu, font);
}

// One table for the menus of all forms, created at first use. It owns nothing: Fill adds an
// action, and the form must take it out before destroying it, or QtActionOf would return a
// dangling pointer.
std::map<const TMenuItem*, QAction*>& ShownActions() {
  static std::map<const TMenuItem*, QAction*> actions;
  return actions;
}

class TQtFormPeer : public TQtPeer, public tk::TFormPeer {
 public:
  explicit TQtFormPeer(tk::TPeerEvents& events) : TQtPeer(events) {
    Host()->setWindowFlag(Qt::Window, true);
    // An accepted close only hides the window; the widget stays alive for its peer, which deletes
    // it.
    Host()->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // The form's actions must leave the shared table before its entries are destroyed, and this
  // happens while the host and the menu bar still exist.
  ~TQtFormPeer() override { DropMenu(); }

  QMenuBar* MenuBar() const { return bar_; }

  void SetText(const std::string& text) override { Host()->setWindowTitle(Q(text)); }
  void SetFont(const TFont& font) override {
    TQtPeer::SetFont(font);
    if (bar_) {
      SetMenuFont(bar_, QtFont(font));
      // The bar's height follows from its font, so it has to be placed again.
      PlaceMenuBar();
    }
  }
  void SetBounds(const TRect& r) override {
    TQtPeer::SetBounds(r);
    PlaceMenuBar();
  }
  // A form has no face to fit; the menu bar is the only widget the peer itself keeps to the
  // window's width.
  void HostResized() override { PlaceMenuBar(); }

  // Zero or less means no limit on that side: 200, 0, 0, 600 gives a least size of 200 by 0 and a
  // height of at most 600, with the width left open.
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override {
    auto limit = [](int value, int none) { return value > 0 ? value : none; };
    Host()->setMinimumSize(limit(minWidth, 0), limit(minHeight, 0));
    Host()->setMaximumSize(limit(maxWidth, QWIDGETSIZE_MAX), limit(maxHeight, QWIDGETSIZE_MAX));
  }
  // DropMenu clears root_, so it has to run before the new root is stored. The actions are filled
  // in before SetMenuFont, since it can only reach submenus that exist. A widget added to a window
  // already on screen stays hidden, hence the explicit show.
  void SetMenu(TMenuItem* root) override {
    DropMenu();
    root_ = root;
    if (!root) return;
    bar_ = new QMenuBar(Host());
    // Keeps the bar inside the window even on platforms that have a shared menu bar for the whole
    // screen.
    bar_->setNativeMenuBar(false);
    bar_->setFont(QtFont(Font()));
    MenuChanged();
    SetMenuFont(bar_, bar_->font());
    bar_->show();
    PlaceMenuBar();
  }
  // Brings the shown menu in line with the item tree and reuses the actions of items that are
  // still there. Entries whose items Fill did not meet are dropped; their keys are only compared,
  // never dereferenced, so those items may already have been deleted.
  void MenuChanged() override {
    if (!bar_ || !root_) return;
    std::set<const TMenuItem*> seen;
    Fill(root_, bar_, seen);
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      ShownActions().erase(it->first);
      it = entries_.erase(it);
    }
  }
  int MenuBarHeight() const override { return bar_ ? bar_->sizeHint().height() : 0; }
  void Show() override { Host()->show(); }
  // Goes through closeEvent, so the control can still refuse.
  void RequestClose() override { Host()->close(); }
  bool Active() const override { return QApplication::activeWindow() == Host(); }

 private:
  struct Entry {
    std::unique_ptr<QMenu> submenu;  // declared first, so that the action that opens it goes first
    std::unique_ptr<QAction> action;
  };

  void PlaceMenuBar() {
    if (bar_) bar_->setGeometry(0, 0, Host()->geometry().width(), MenuBarHeight());
  }
  // The entries supply the keys for cleaning the shared table, so they are cleared only after it.
  // Deleting the bar sets the QPointer to null, which makes MenuChanged and PlaceMenuBar do
  // nothing until the next SetMenu.
  void DropMenu() {
    for (auto& [item, entry] : entries_) ShownActions().erase(item);
    entries_.clear();
    delete bar_.data();
    root_ = nullptr;
  }

  // Shows the items of parent in container, each action as its item says.
  void Fill(TMenuItem* parent, QWidget* container, std::set<const TMenuItem*>& seen) {
    QList<QAction*> wanted;
    for (int i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Items(i);
      seen.insert(item);
      // Creates an empty entry for an item seen for the first time. The reference stays valid
      // while the recursion below adds more entries, because a std::map does not move its
      // elements.
      Entry& e = entries_[item];
      if (!e.action) {
        e.action = std::make_unique<QAction>();
        QAction* action = e.action.get();
        ShownActions()[item] = action;
        // A checkable action turns itself over when chosen; Click decides the mark instead.
        QObject::connect(action, &QAction::triggered, [this, item, action] {
          action->setChecked(item->Checked());
          Events().PeerMenuChosen(item);
        });
      }
      QAction* action = e.action.get();
      action->setSeparator(item->IsLine());
      // A styled menu draws a separator's text beside its line.
      action->setText(item->IsLine() ? QString() : Q(item->Caption()));
      action->setEnabled(item->Enabled());
      // Qt shows a mark only on a checkable action, so an item that is checked without AutoCheck
      // has to be made checkable too.
      action->setCheckable(item->Checked() || item->AutoCheck());
      action->setChecked(item->Checked());
      // Portable text reads key names such as "Ctrl+S" the same way whatever the user's language.
      QKeySequence keys(Q(item->ShortCut()), QKeySequence::PortableText);
      if (action->shortcut() != keys) action->setShortcut(keys);
      if (item->Count() > 0) {
        if (!e.submenu) {
          e.submenu = std::make_unique<QMenu>();
          e.submenu->setFont(container->font());
          action->setMenu(e.submenu.get());
        }
        Fill(item, e.submenu.get(), seen);
      } else if (e.submenu) {
        // The item has lost its children: the action lets go of the submenu before it is
        // destroyed. The children's own entries stay until the sweep in MenuChanged.
        action->setMenu(nullptr);
        e.submenu.reset();
      }
      wanted.push_back(action);
    }
    // Actions can only be appended here, so going from A, C to A, B, C takes a full rebuild of the
    // list. When the order is unchanged the container is left alone, and changed captions or marks
    // reach it through the actions.
    if (container->actions() != wanted) {
      for (QAction* a : container->actions()) container->removeAction(a);
      container->addActions(wanted);
    }
  }

  QPointer<QMenuBar> bar_;
  // Not owned: the item tree must stay alive until SetMenu is given another root or null.
  TMenuItem* root_ = nullptr;
  // Owns the actions and submenus; the bar and the menus merely list them.
  std::map<const TMenuItem*, Entry> entries_;
};

// ---- the drawing surface

// Shows the surface's picture. It takes no input, so the pointer keeps talking to the
// control that captured it.
class TOverlay : public QWidget {
 public:
  // The picture is kept by reference, so later drawing in it shows at the next paint; it must
  // outlive the overlay. WA_OpaquePaintEvent spares Qt from painting beneath, which is sound
  // because paintEvent covers the whole exposed area.
  TOverlay(QWidget* parent, Qt::WindowFlags flags, const QImage& picture) : QWidget(parent, flags), picture_(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Widget and picture share their coordinates, so the same rectangle serves as target and
    // source, and only the exposed part is copied.
    p.drawImage(e->rect(), picture_, e->rect());
  }

 private:
  const QImage& picture_;
};

// Qt lets no one paint on a window outside its paint cycle, so the surface is an overlay:
// a child widget over the window's client area, or a frameless window over the screen,
// showing a picture taken when the surface was made, with the drawing on top.
class TQtSurfacePeer : public tk::TSurfacePeer {
 public:
  explicit TQtSurfacePeer(QWidget* window) : window_(window) {
    TOverlay* overlay;
    if (window) {
      original_ = window->grab(window->rect()).toImage().convertToFormat(QImage::Format_RGB32);
      // A deep copy: drawing changes shown_, while original_ keeps the pixels for OriginalPixel.
      shown_ = original_.copy();
      overlay = new TOverlay(window, {}, shown_);
      overlay->setGeometry(window->rect());
    } else {
      QScreen* screen = QGuiApplication::primaryScreen();
      QRect area = screen ? screen->virtualGeometry() : QRect();
      // The area spans all screens and may start below zero: with a 1920 pixel wide screen to the
      // left of the primary one, the origin is -1920, and screen x -1900 is column 20 of the
      // picture.
      origin_ = {area.x(), area.y()};
      // Taken before the overlay is shown, or the overlay would be in its own picture.
      original_ = PictureOfScreen(area);
      shown_ = original_.copy();
      overlay = new TOverlay(nullptr,
                             Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput,
                             shown_);
      overlay->setGeometry(area);
    }
    // The canvas is pointed at the pixels of shown_, so that image must have its final size by now
    // and not be replaced later.
    canvas_.SetTarget(PixelsOfImage(shown_));
    overlay_ = overlay;
    overlay->show();
    overlay->raise();
  }
  // An overlay over a window is that window's child and may have been deleted with it; the
  // QPointer is then null.
  ~TQtSurfacePeer() override { delete overlay_.data(); }

  TRect Bounds() const override {
    return {origin_.X, origin_.Y, origin_.X + shown_.width(), origin_.Y + shown_.height()};
  }
  // Draws in the picture first, then asks the overlay to repaint just that rectangle. The canvas
  // counts from the picture's corner, hence the shift by the origin.
  void DrawFocusRect(const TRect& r) override {
    TRect local{r.Left - origin_.X, r.Top - origin_.Y, r.Right - origin_.X, r.Bottom - origin_.Y};
    canvas_.DrawFocusRect(local);
    if (overlay_) overlay_->update(QRect(local.Left, local.Top, local.Width(), local.Height()));
  }
  TColor Pixel(int x, int y) const override { return ImagePixel(shown_, x - origin_.X, y - origin_.Y); }
  TColor OriginalPixel(int x, int y) const override { return ImagePixel(original_, x - origin_.X, y - origin_.Y); }

 private:
  static TColor ImagePixel(const QImage& image, int x, int y) {
    // Points outside the picture give clNone. A null picture has no width, so it answers clNone
    // everywhere.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return clNone;
    return FromQColor(QColor(image.pixel(x, y)));
  }
  static QImage PictureOfScreen(const QRect& area) {
    if (area.isEmpty()) return {};
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
      // On a scaled display the shot can have more pixels than the area has units, such as 3840 by
      // 2160 for 1920 by 1080. Scaling it to the area's size keeps one pixel for each surface
      // coordinate, as ImagePixel expects.
      if (!shot.isNull()) return shot.convertToFormat(QImage::Format_RGB32).scaled(area.size());
    }
    // Where the platform gives no picture of the screen: the program's own windows on black.
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !w->isMinimized()) p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    return picture;
  }

  QPointer<QWidget> window_;
  TPoint origin_;  // surface coordinates of the pictures' top-left pixel
  QImage original_, shown_;
  TCanvas canvas_;
  QPointer<QWidget> overlay_;
};

QApplication* application = nullptr;

}  // namespace

// ---- the factories

namespace tk::backend {

// Like the other peers made here, this one keeps a reference to events, which must therefore
// outlive it.
std::unique_ptr<TControlPeer> CreateContainerPeer(TPeerEvents& events, TContainerStyle style) {
  return std::make_unique<TQtContainerPeer>(events, style);
}
std::unique_ptr<TControlPeer> CreatePaintedPeer(TPeerEvents& events) {
  return std::make_unique<TQtPaintedPeer>(events);
}
std::unique_ptr<TLabelPeer> CreateLabelPeer(TPeerEvents& events) { return std::make_unique<TQtLabelPeer>(events); }
std::unique_ptr<TEditPeer> CreateEditPeer(TPeerEvents& events) { return std::make_unique<TQtEditPeer>(events); }
std::unique_ptr<TMemoPeer> CreateMemoPeer(TPeerEvents& events) { return std::make_unique<TQtMemoPeer>(events); }
std::unique_ptr<TControlPeer> CreateButtonPeer(TPeerEvents& events) { return std::make_unique<TQtButtonPeer>(events); }
std::unique_ptr<TCheckBoxPeer> CreateCheckBoxPeer(TPeerEvents& events) {
  return std::make_unique<TQtCheckBoxPeer>(events);
}
std::unique_ptr<TStatusBarPeer> CreateStatusBarPeer(TPeerEvents& events) {
  return std::make_unique<TQtStatusBarPeer>(events);
}
std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TPeerEvents& events) {
  return std::make_unique<TQtComboBoxPeer>(events);
}
std::unique_ptr<TRangePeer> CreateSpinEditPeer(TPeerEvents& events) {
  return std::make_unique<TQtSpinEditPeer>(events);
}
std::unique_ptr<TRangePeer> CreateTrackBarPeer(TPeerEvents& events) {
  return std::make_unique<TQtTrackBarPeer>(events);
}
std::unique_ptr<TPageControlPeer> CreatePageControlPeer(TPeerEvents& events) {
  return std::make_unique<TQtPageControlPeer>(events);
}
std::unique_ptr<TCalendarPeer> CreateCalendarPeer(TPeerEvents& events) {
  return std::make_unique<TQtCalendarPeer>(events);
}
std::unique_ptr<TGridPeer> CreateGridPeer(TPeerEvents& events) { return std::make_unique<TQtGridPeer>(events); }
std::unique_ptr<TFormPeer> CreateFormPeer(TPeerEvents& events) { return std::make_unique<TQtFormPeer>(events); }
// Without a window, or with a peer of another kind, the surface covers the whole screen area.
std::unique_ptr<TSurfacePeer> CreateSurfacePeer(TControlPeer* window) {
  auto* peer = dynamic_cast<TQtPeer*>(window);
  return std::make_unique<TQtSurfacePeer>(peer ? peer->Host() : nullptr);
}

// Links each stop to the one before it, from first to last, so Tab follows the vector's order;
// fewer than two stops change nothing. The faces are linked because they are what takes the focus.
// Every stop must be a peer of this backend.
void SetTabChain(const std::vector<TControlPeer*>& stops) {
  for (std::size_t i = 1; i < stops.size(); ++i)
    QWidget::setTabOrder(dynamic_cast<TQtPeer*>(stops[i - 1])->Face(), dynamic_cast<TQtPeer*>(stops[i])->Face());
}

// QApplication keeps a reference to argc and the argv pointer, so both must stay valid until
// DoneApplication.
void InitApplication(int& argc, char** argv) {
  application = new QApplication(argc, argv);
  // Otherwise Qt would end the event loop as soon as the last visible window closes.
  application->setQuitOnLastWindowClosed(false);
  // The classic GUI face (MS Sans Serif) is narrow: a condensed face, where installed,
  // keeps the designed texts within their designed sizes.
  if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed")))
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans Condensed")));
  // Every widget, menus, dialogs and tips included, then starts in a form's designed
  // font, not in the desktop's larger default.
  QApplication::setFont(QtFont(TFont()));
}

// Qt widgets need a living QApplication, so the peers have to be destroyed before this. Since the
// pointer is reset, a second call does nothing.
void DoneApplication() {
  delete application;
  application = nullptr;
}

// Only the name: a display name would be appended by Qt to every window's title, where
// the forms and dialogs show exactly their own captions.
void SetApplicationName(const std::string& name) { QApplication::setApplicationName(Q(name)); }

// Gives the full path including the file name, and needs the application object to exist.
std::string ApplicationExeName() { return QCoreApplication::applicationFilePath().toStdString(); }

void HideHint() { QToolTip::hideText(); }

// The primary screen comes first, so a caller can take element 0 for it; the others keep Qt's
// order. The edges are exclusive: a screen at 0 with width 1920 has a right edge of 1920, not the
// 1919 of QRect::right().
std::vector<TRect> ScreenRects() {
  std::vector<TRect> rects;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  for (QScreen* screen : screens) {
    QRect g = screen->geometry();
    rects.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
  }
  return rects;
}

}  // namespace tk::backend

// ---- the tests' view

QWidget* QtWidgetOf(TControl* control) {
  auto* peer = dynamic_cast<TQtPeer*>(control->Peer());
  return peer ? peer->Host() : nullptr;
}

// For a control without a Qt widget of its own this is the same widget that QtWidgetOf returns.
QWidget* QtFaceOf(TControl* control) {
  auto* peer = dynamic_cast<TQtPeer*>(control->Peer());
  return peer ? peer->Face() : nullptr;
}

QMenuBar* QtMenuBarOf(TForm* form) {
  auto* peer = dynamic_cast<TQtFormPeer*>(form->Peer());
  return peer ? peer->MenuBar() : nullptr;
}

// Looks up with find, so asking about an item that is not shown returns null and adds no entry.
// The action belongs to the form's peer and lasts only while the item stays in its menu.
QAction* QtActionOf(const TMenuItem* item) {
  auto it = ShownActions().find(item);
  return it == ShownActions().end() ? nullptr : it->second;
}
