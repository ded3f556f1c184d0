#include "toolkit/StdCtrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

#include "toolkit/ErrorGuard.h"
#include "toolkit/qt/QtGraphics.h"

namespace {
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
}

// ---- TWidgetControl

TWidgetControl::TWidgetControl(TComponent* owner) : TWinControl(owner) {}

void TWidgetControl::SetFace(QWidget* widget) {
  face_ = widget;
  widget->setFocusPolicy(Qt::NoFocus);
  ColorChanged();
  FontChanged();
  ApplyHint();
  FitFace();
}

void TWidgetControl::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  FitFace();
}

void TWidgetControl::resizeEvent(QResizeEvent* e) {
  TWinControl::resizeEvent(e);
  FitFace();
}

void TWidgetControl::FitFace() {
  if (face_) face_->setGeometry(0, 0, Width(), Height());
}

// ---- TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  AdjustSize();
}

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustSize();
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  QSize size = QFontMetrics(QtFont(Font())).size(kLabelFlags, QString::fromStdString(Caption()));
  SetBounds(Left(), Top(), size.width(), size.height());
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), ToQColor(Color()));
  p.setFont(QtFont(Font()));
  p.setPen(ToQColor(Enabled() ? Font().Color : clGrayText));
  p.drawText(rect(), kLabelFlags, QString::fromStdString(Caption()));
}

// ---- TCustomEditControl

TCustomEditControl::TCustomEditControl(TComponent* owner) : TWidgetControl(owner) {}

void TCustomEditControl::ColorChanged() {
  TWidgetControl::ColorChanged();
  ApplyFieldPalette();
}

void TCustomEditControl::FontChanged() {
  TWidgetControl::FontChanged();
  ApplyFieldPalette();
}

void TCustomEditControl::ApplyFieldPalette() {
  QPalette pal = Face()->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  pal.setColor(QPalette::Text, ToQColor(Font().Color));
  Face()->setPalette(pal);
}

// ---- TEdit

TEdit::TEdit(TComponent* owner) : TCustomEditControl(owner), edit_(new QLineEdit(this)) {
  SetColor(clWindow);
  SetFace(edit_);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
  QObject::connect(edit_, &QLineEdit::textChanged,
                   [this](const QString& text) { RunHandler([&] { SetCaption(text.toStdString()); }); });
}

bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { edit_->setReadOnly(v); }

void TEdit::TextChanged() {
  QString text = QString::fromStdString(Caption());
  if (edit_->text() != text) {
    QSignalBlocker block(edit_);
    edit_->setText(text);
    edit_->setCursorPosition(0);  // a text set by the program shows from its start
  }
  Change();
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

// ---- TMemoLines

int TMemoLines::Count() const {
  Flush();
  const QTextDocument* doc = edit_->document();
  int count = doc->blockCount();
  if (doc->lastBlock().length() <= 1) --count;  // an empty last line (length counts its end)
  return count;
}

std::string TMemoLines::Strings(int index) const {
  if (index < 0 || index >= Count()) return {};
  return edit_->document()->findBlockByNumber(index).text().toStdString();
}

void TMemoLines::Add(const std::string& line) {
  pending_ += QString::fromStdString(line);
  pending_ += QLatin1Char('\n');
  if (flushTimer_->isActive()) return;
  const auto since = std::chrono::steady_clock::now() - flushedAt_;
  const auto wait =
      std::chrono::milliseconds(AddDelayMs) - std::chrono::duration_cast<std::chrono::milliseconds>(since);
  flushTimer_->start(std::max<int>(0, static_cast<int>(wait.count())));
}

void TMemoLines::Flush() const {
  flushTimer_->stop();
  if (pending_.isEmpty()) return;
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  if (edit_->document()->lastBlock().length() > 1) pending_.prepend(QLatin1Char('\n'));
  cursor.insertText(pending_);
  pending_.clear();
  flushedAt_ = std::chrono::steady_clock::now();
  // The caret follows the new lines into view, as in the platform's memo.
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

void TMemoLines::Clear() {
  flushTimer_->stop();
  pending_.clear();
  edit_->clear();
}

std::vector<std::string> TMemoLines::ToVector() const {
  std::vector<std::string> lines;
  int count = Count();
  lines.reserve(static_cast<std::size_t>(count));
  QTextBlock block = edit_->document()->firstBlock();
  for (int i = 0; i < count; ++i, block = block.next()) lines.push_back(block.text().toStdString());
  return lines;
}

// ---- TMemo

TMemo::TMemo(TComponent* owner)
    : TCustomEditControl(owner), edit_(new QPlainTextEdit(this)), lines_(edit_, new QTimer(edit_)) {
  lines_.flushTimer_->setSingleShot(true);
  QObject::connect(lines_.flushTimer_, &QTimer::timeout, edit_, [this] { lines_.Flush(); });
  edit_->installEventFilter(this);
  edit_->viewport()->installEventFilter(this);
  edit_->setTabChangesFocus(true);
  SetColor(clWindow);
  SetFace(edit_);
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
}

void TMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  bool horizontal = v == ssHorizontal || v == ssBoth, vertical = v == ssVertical || v == ssBoth;
  edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  edit_->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::ReadOnly() const { return edit_->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { edit_->setReadOnly(v); }

bool TMemo::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
      lines_.Flush();
      break;
    default:
      break;
  }
  return TCustomEditControl::eventFilter(watched, event);
}

int TMemo::SelStart() const {
  lines_.Flush();
  return edit_->textCursor().position();
}

void TMemo::SetSelStart(int position) {
  lines_.Flush();
  QTextCursor cursor(edit_->document());
  cursor.setPosition(std::clamp(position, 0, edit_->document()->characterCount() - 1));
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

// ---- TButton

TButton::TButton(TComponent* owner) : TWidgetControl(owner), button_(new QPushButton(this)) {
  button_->setAutoDefault(false);
  SetFace(button_);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  QObject::connect(button_, &QPushButton::clicked, [this] { RunHandler([this] { Click(); }); });
}

void TButton::TextChanged() { button_->setText(QString::fromStdString(Caption())); }

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWidgetControl(owner), box_(new QCheckBox(this)) {
  box_->setAutoFillBackground(true);
  SetFace(box_);
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
  QObject::connect(box_, &QCheckBox::toggled, [this] { RunHandler([this] { Click(); }); });
}

bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool v) { box_->setChecked(v); }

void TCheckBox::TextChanged() { box_->setText(QString::fromStdString(Caption())); }

// ---- published properties

const TEnumNames& StdCtrls::EnumNamesOf(TScrollStyle) {
  static const TEnumNames names{{{StdCtrls::ssNone, "ssNone"},
                                 {StdCtrls::ssHorizontal, "ssHorizontal"},
                                 {StdCtrls::ssVertical, "ssVertical"},
                                 {StdCtrls::ssBoth, "ssBoth"}}};
  return names;
}

const TMetaClass& TWidgetControl::StaticMetaClass() {
  static const TMetaClass meta("TWidgetControl", &TWinControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TLabel::StaticMetaClass() {
  static const TMetaClass meta("TLabel", &TControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCustomEditControl::StaticMetaClass() {
  static const TMetaClass meta("TCustomEditControl", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TEdit::StaticMetaClass() {
  static const TMetaClass meta("TEdit", &TCustomEditControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TMemo::StaticMetaClass() {
  static const TMetaClass meta("TMemo", &TCustomEditControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TButton::StaticMetaClass() {
  static const TMetaClass meta("TButton", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCheckBox::StaticMetaClass() {
  static const TMetaClass meta("TCheckBox", &TWidgetControl::StaticMetaClass());
  return meta;
}
