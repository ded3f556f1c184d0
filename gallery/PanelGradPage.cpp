// The gradient panel page: one panel in each of the seven gradient styles, two panels to
// drag (one moves itself, one moves the panel it sits on), controls that set the colours,
// border lines, bevels, border style and caption of all of them, and the stored form of
// the first.
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <string>
#include <utility>
#include <vector>

#include "components/ziRPanelGrad.h"
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"
#include "toolkit/StoredForms.h"

namespace {

struct Choice {
  const char* Name;
  int Value;
};

const Choice kBeginColours[] = {{"$00DECFCF", 0xDECFCF}, {"clBtnFace", int(clBtnFace)}, {"clWhite", int(clWhite)},
                                {"clNavy", int(clNavy)}, {"clYellow", int(clYellow)},   {"$00DACCC6", 0xDACCC6}};
const Choice kEndColours[] = {{"$00D2BDBD", 0xD2BDBD}, {"clBtnFace", int(clBtnFace)}, {"clTeal", int(clTeal)},
                              {"clRed", int(clRed)},   {"clWhite", int(clWhite)},     {"$00B49587", 0xB49587}};
const Choice kBorderColours[] = {
    {"$00A57A7A", 0xA57A7A}, {"clBlack", int(clBlack)}, {"clRed", int(clRed)}, {"clWhite", int(clWhite)}};
const Choice kBorderLines[] = {{"blAll", blAll},
                               {"blNone", blNone},
                               {"blNotLeft", blNotLeft},
                               {"blNotTop", blNotTop},
                               {"blNotBottom", blNotBottom},
                               {"blNotRight", blNotRight},
                               {"blHorizontal", blHorizontal},
                               {"blVertical", blVertical}};
const Choice kBevels[] = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
const Choice kBorderStyles[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
const Choice kAlignments[] = {
    {"taCenter", taCenter}, {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}};
const Choice kMoveWho[] = {{"mwSelf", mwSelf}, {"mwNone", mwNone}};

const char* const kStyleNames[] = {"gsHorizontal", "gsVertical", "gsVerticalCenter", "gsHorizontalCenter", "gsElliptic",
                                   "gsRectangle",  "gsXP"};

constexpr int kCellWidth = 224, kCellHeight = 92, kGap = 8, kEditorLeft = 2 * kCellWidth + 3 * kGap + 8;

using Panels = std::vector<TziRPanelGrad*>;

QLabel* AddLabel(TWinControl* host, const QString& text, int x, int y, int w) {
  auto* label = new QLabel(text, host);
  label->setGeometry(x, y, w, 20);
  return label;
}

TziRPanelGrad* AddPanel(TForm* form, TWinControl* parent, const std::string& name, TRect bounds) {
  auto* panel = new TziRPanelGrad(form);
  panel->SetName(name);
  panel->SetParent(parent);
  panel->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return panel;
}

// The editors in a column on the right, one labelled row each.
class EditorColumn {
 public:
  explicit EditorColumn(TWinControl* host) : host_(host) {}

  template <std::size_t N>
  QComboBox* Combo(const char* caption, const Choice (&choices)[N]) {
    AddLabel(host_, caption, kEditorLeft, top_, 90);
    auto* combo = new QComboBox(host_);
    for (const Choice& c : choices) combo->addItem(c.Name, c.Value);
    Place(combo);
    return combo;
  }

  QSpinBox* Spin(const char* caption, int value, int max) {
    AddLabel(host_, caption, kEditorLeft, top_, 90);
    auto* spin = new QSpinBox(host_);
    spin->setRange(0, max);
    spin->setValue(value);
    Place(spin);
    return spin;
  }

  QPlainTextEdit* Text(const char* caption, int height) {
    AddLabel(host_, caption, kEditorLeft, top_, 244);
    auto* text = new QPlainTextEdit(host_);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    text->setFont(fixed);
    text->setGeometry(kEditorLeft, top_ + 22, 244, height);
    top_ += height + 28;
    return text;
  }

  QLineEdit* Edit(const char* caption, const char* placeholder) {
    AddLabel(host_, caption, kEditorLeft, top_, 90);
    auto* edit = new QLineEdit(host_);
    edit->setPlaceholderText(placeholder);
    Place(edit);
    return edit;
  }

 private:
  void Place(QWidget* w) {
    w->setGeometry(kEditorLeft + 94, top_, 150, 24);
    top_ += 30;
  }
  TWinControl* host_;
  int top_ = kGap;
};

// The editors' targets, owned by the page: a change goes to the panels, then the stored
// form of the first is shown anew.
struct Targets : QObject {
  Targets(QObject* page, Panels styles, TziRPanelGrad* dragger) : QObject(page), Styles(std::move(styles)) {
    All = Styles;
    All.push_back(dragger);
    Draggers = {dragger};
  }
  Panels Styles, All, Draggers;
  QPlainTextEdit* Stored = nullptr;

  template <typename Apply>
  void ApplyTo(const Panels& panels, Apply apply) const {
    for (TziRPanelGrad* p : panels) apply(p);
    if (Stored) Stored->setPlainText(QString::fromStdString(WriteComponentText(Styles.front())));
  }
  // Calls apply(panel, the chosen value) on the panels when the choice changes.
  template <typename Apply>
  void OnChoice(QComboBox* combo, Apply apply, Panels Targets::*panels = &Targets::All) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, apply, panels](int i) {
      ApplyTo(this->*panels, [&](TziRPanelGrad* p) { apply(p, combo->itemData(i).toInt()); });
    });
  }
};

// The seven styles in a grid; then a panel that moves itself and one that moves the panel
// it sits on, returned last.
Panels BuildPanels(TForm* form, TWinControl* host) {
  Panels panels;
  for (int s = 0; s < 7; ++s) {
    int left = kGap + (s % 2) * (kCellWidth + kGap), top = kGap + (s / 2) * (kCellHeight + kGap);
    TziRPanelGrad* panel = AddPanel(form, host, kStyleNames[s], Rect(left, top, left + kCellWidth, top + kCellHeight));
    panel->SetGradientStyle(static_cast<TGradientStyle>(s));
    panel->SetCaption(kStyleNames[s]);
    panels.push_back(panel);
  }
  const int left = kGap + kCellWidth + kGap, top = kGap + 3 * (kCellHeight + kGap);
  TziRPanelGrad* self = AddPanel(form, host, "DragSelf", Rect(left, top, left + 104, top + kCellHeight));
  self->SetCaption("Drag me");
  self->SetGradientStyle(gsXP);
  self->SetMoveWho(mwSelf);
  TziRPanelGrad* holder = AddPanel(form, host, "Holder", Rect(left + 112, top, left + kCellWidth, top + kCellHeight));
  holder->SetBeginColor(0xB49587);
  holder->SetEndColor(0xDACCC6);
  holder->SetBevelOuter(bvRaised);
  holder->SetBorderLines(blNone);
  TziRPanelGrad* mover = AddPanel(form, holder, "DragParent", Rect(10, 10, kCellWidth - 122, kCellHeight - 10));
  mover->SetCaption("Drag holder");
  mover->SetGradientStyle(gsHorizontalCenter);
  mover->SetMoveWho(mwParent);
  QLabel* note = AddLabel(host, "Drag the last two with the left button: a dotted outline shows where they land.", kGap,
                          top + kCellHeight + kGap, 2 * kCellWidth + kGap);
  note->setWordWrap(true);
  note->setFixedHeight(40);
  panels.push_back(self);
  return panels;
}

void BuildPanelGradPage(TForm* form, TWinControl* host) {
  Panels panels = BuildPanels(form, host);
  TziRPanelGrad* self = panels.back();
  panels.pop_back();
  auto* t = new Targets(host, std::move(panels), self);
  EditorColumn editors(host);
  t->OnChoice(editors.Combo("BeginColor", kBeginColours), [](TziRPanelGrad* p, int v) { p->SetBeginColor(TColor(v)); });
  t->OnChoice(editors.Combo("EndColor", kEndColours), [](TziRPanelGrad* p, int v) { p->SetEndColor(TColor(v)); });
  t->OnChoice(editors.Combo("BorderColor", kBorderColours),
              [](TziRPanelGrad* p, int v) { p->SetBorderColor(TColor(v)); });
  t->OnChoice(editors.Combo("BorderLines", kBorderLines),
              [](TziRPanelGrad* p, int v) { p->SetBorderLines(static_cast<TBorderLines>(v)); });
  t->OnChoice(editors.Combo("BevelOuter", kBevels),
              [](TziRPanelGrad* p, int v) { p->SetBevelOuter(static_cast<TBevelCut>(v)); });
  t->OnChoice(editors.Combo("BevelInner", kBevels),
              [](TziRPanelGrad* p, int v) { p->SetBevelInner(static_cast<TBevelCut>(v)); });
  QSpinBox* bevelWidth = editors.Spin("BevelWidth", 1, 10);
  QObject::connect(bevelWidth, &QSpinBox::valueChanged, t,
                   [t](int v) { t->ApplyTo(t->All, [v](TziRPanelGrad* p) { p->SetBevelWidth(v); }); });
  t->OnChoice(editors.Combo("BorderStyle", kBorderStyles),
              [](TziRPanelGrad* p, int v) { p->SetBorderStyle(static_cast<TBorderStyle>(v)); });
  t->OnChoice(editors.Combo("Alignment", kAlignments),
              [](TziRPanelGrad* p, int v) { p->SetAlignment(static_cast<TAlignment>(v)); });
  QLineEdit* caption = editors.Edit("Caption", "the style's name");
  QObject::connect(caption, &QLineEdit::textChanged, t, [t](const QString& text) {
    t->ApplyTo(t->Styles, [&](TziRPanelGrad* p) {
      p->SetCaption(text.isEmpty() ? kStyleNames[p->GradientStyle()] : text.toStdString());
    });
  });
  t->OnChoice(
      editors.Combo("MoveWho", kMoveWho), [](TziRPanelGrad* p, int v) { p->SetMoveWho(static_cast<TWhoToMove>(v)); },
      &Targets::Draggers);
  t->Stored = editors.Text("Stored form of gsHorizontal", 150);
  t->ApplyTo({}, [](TziRPanelGrad*) {});
}

GalleryPageRegistration registration({"Gradient panel", BuildPanelGradPage});

}  // namespace
