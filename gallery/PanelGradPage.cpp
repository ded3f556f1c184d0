// The gradient panel page: one panel in each of the seven gradient styles, two panels to
// drag (one moves itself, one moves the panel it sits on), controls that set the colours,
// border lines, bevels, border style and caption of all of them, and the stored form of
// the first.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/ziRPanelGrad.h"
#include "gallery/GalleryControls.h"
#include "gallery/GalleryPage.h"
#include "toolkit/StoredForms.h"

namespace {

using namespace gallery;

// The value is a plain int so that one kind of table serves colours and enums alike; the functions
// given to OnChoice cast it back to the property's type.
struct Choice {
  const char* Name;
  int Value;
};
using Choices = std::vector<Choice>;

// OnChoice's handlers keep references to these tables, so they must live as long as the page's
// controls, which their static storage ensures.
const Choices kBeginColours = {{"$00DECFCF", 0xDECFCF}, {"clBtnFace", int(clBtnFace)}, {"clWhite", int(clWhite)},
                               {"clNavy", int(clNavy)}, {"clYellow", int(clYellow)},   {"$00DACCC6", 0xDACCC6}};
const Choices kEndColours = {{"$00D2BDBD", 0xD2BDBD}, {"clBtnFace", int(clBtnFace)}, {"clTeal", int(clTeal)},
                             {"clRed", int(clRed)},   {"clWhite", int(clWhite)},     {"$00B49587", 0xB49587}};
const Choices kBorderColours = {
    {"$00A57A7A", 0xA57A7A}, {"clBlack", int(clBlack)}, {"clRed", int(clRed)}, {"clWhite", int(clWhite)}};
const Choices kBorderLines = {{"blAll", blAll},
                              {"blNone", blNone},
                              {"blNotLeft", blNotLeft},
                              {"blNotTop", blNotTop},
                              {"blNotBottom", blNotBottom},
                              {"blNotRight", blNotRight},
                              {"blHorizontal", blHorizontal},
                              {"blVertical", blVertical}};
const Choices kBevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
const Choices kBorderStyles = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
const Choices kAlignments = {
    {"taCenter", taCenter}, {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}};
const Choices kMoveWho = {{"mwSelf", mwSelf}, {"mwNone", mwNone}};

// Indexed by the value of TGradientStyle, both when the panels are made and when an empty caption
// falls back to the style's name, so the order must follow the enum.
const char* const kStyleNames[] = {"gsHorizontal", "gsVertical", "gsVerticalCenter", "gsHorizontalCenter", "gsElliptic",
                                   "gsRectangle",  "gsXP"};

// The editors start right of the two panel columns: 2 * 224 + 3 * 8 + 8 = 480.
constexpr int kCellWidth = 224, kCellHeight = 92, kGap = 8, kEditorLeft = 2 * kCellWidth + 3 * kGap + 8;

using Panels = std::vector<TziRPanelGrad*>;

// The form owns the panel whatever its parent is; the bounds are relative to the parent, which for
// DragParent is another panel.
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

  // The label must be added before Place is called, since Place moves top_ on to the next row.
  TComboBox* Combo(const char* caption, const Choices& choices) {
    AddLabel(host_, caption, kEditorLeft, top_ + 4);
    std::vector<std::string> names;
    for (const Choice& c : choices) names.push_back(c.Name);
    TComboBox* combo = AddCombo(host_, names, Place());
    return combo;
  }

  TSpinEdit* Spin(const char* caption, int value, int max) {
    AddLabel(host_, caption, kEditorLeft, top_ + 4);
    return AddSpin(host_, 0, max, value, Place());
  }

  // The caption stands above the memo instead of beside it, so this doesn't use Place and moves
  // top_ itself: a height of 150 takes 178 pixels in all.
  TMemo* Text(const char* caption, int height) {
    AddLabel(host_, caption, kEditorLeft, top_ + 4);
    auto* text = new TMemo(host_->Owner());
    text->SetParent(host_);
    text->SetReadOnly(true);
    // With no wrapping and a fixed-pitch font, each line of the stored form keeps its own row and
    // its indentation.
    text->SetWordWrap(false);
    TFont fixed;
    fixed.Name = "Courier New";
    fixed.Height = -11;
    text->SetFont(fixed);
    text->SetBounds(kEditorLeft, top_ + 22, 244, height);
    top_ += height + 28;
    return text;
  }

  TEdit* Edit(const char* caption) {
    AddLabel(host_, caption, kEditorLeft, top_ + 4);
    auto* edit = new TEdit(host_->Owner());
    edit->SetParent(host_);
    TRect r = Place();
    edit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    return edit;
  }

 private:
  // Gives the field's bounds in the current row, 150 by 24, and moves on by 30. Each call uses up
  // a row, so an editor must call it just once.
  TRect Place() {
    TRect r = Rect(kEditorLeft + 94, top_, kEditorLeft + 244, top_ + 24);
    top_ += 30;
    return r;
  }
  TWinControl* host_;
  int top_ = kGap;
};

// The editors' targets: a change goes to the panels, then the stored form of the first
// is shown anew.
struct Targets {
  // Styles holds the seven style panels, All adds the panel that moves itself, and Draggers holds
  // that panel alone. Styles must not be empty once Stored is set, as ApplyTo writes out its first
  // panel.
  Panels Styles, All, Draggers;
  TMemo* Stored = nullptr;

  template <typename Apply>
  void ApplyTo(const Panels& panels, Apply apply) const {
    for (TziRPanelGrad* p : panels) apply(p);
    // Null until the page has made its memo; until then a change only reaches the panels.
    if (!Stored) return;
    Stored->Lines().Clear();
    std::string text = WriteComponentText(Styles.front());
    // Adds one memo line for each line of the text. "ab\ncd\n" gives "ab" and "cd": after the
    // second, start is 6, the size, so the final line end adds no empty row. A last line without a
    // line end runs to the end of the text.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      Stored->Lines().Add(text.substr(start, end - start));
      start = end + 1;
    }
    Stored->SetSelStart(0);
  }
};

// Calls apply(panel, the chosen value) on the panels when the choice changes.
template <typename Apply>
void OnChoice(const std::shared_ptr<Targets>& t, TComboBox* combo, const Choices& choices, Apply apply,
              Panels Targets::*panels = &Targets::All) {
  // The handler shares ownership of the targets, which keeps them alive after the page is built,
  // but holds choices by reference. That must be the table the combo box was filled from, or the
  // index picks another value. The member pointer is followed at each change, so the handler uses
  // the panels and the memo as they are then.
  combo->OnChange = [t, combo, &choices, apply, panels](TObject*) {
    const int value = choices[static_cast<std::size_t>(combo->ItemIndex())].Value;
    t->ApplyTo((*t).*panels, [&](TziRPanelGrad* p) { apply(p, value); });
  };
}

// The seven styles in a grid; then a panel that moves itself and one that moves the panel
// it sits on, returned last.
Panels BuildPanels(TForm* form, TWinControl* host) {
  Panels panels;
  for (int s = 0; s < 7; ++s) {
    // Two columns, filled row by row: style 5 goes to column 1, row 2, at left 8 + 232 = 240 and
    // top 8 + 2 * 100 = 208.
    int left = kGap + (s % 2) * (kCellWidth + kGap), top = kGap + (s / 2) * (kCellHeight + kGap);
    TziRPanelGrad* panel = AddPanel(form, host, kStyleNames[s], Rect(left, top, left + kCellWidth, top + kCellHeight));
    panel->SetGradientStyle(static_cast<TGradientStyle>(s));
    panel->SetCaption(kStyleNames[s]);
    panels.push_back(panel);
  }
  // The seventh style leaves the right half of the fourth row free, at (240, 308). The two panels
  // to drag share that cell: 104 pixels, a gap of 8, then 112.
  const int left = kGap + kCellWidth + kGap, top = kGap + 3 * (kCellHeight + kGap);
  TziRPanelGrad* self = AddPanel(form, host, "DragSelf", Rect(left, top, left + 104, top + kCellHeight));
  self->SetCaption("Drag me");
  self->SetGradientStyle(gsXP);
  self->SetMoveWho(mwSelf);
  // Neither this panel nor the one on it is returned, so the editors don't change them.
  TziRPanelGrad* holder = AddPanel(form, host, "Holder", Rect(left + 112, top, left + kCellWidth, top + kCellHeight));
  holder->SetBeginColor(0xB49587);
  holder->SetEndColor(0xDACCC6);
  holder->SetBevelOuter(bvRaised);
  holder->SetBorderLines(blNone);
  // Relative to the holder, which is 112 by 92: the bounds run from (10, 10) to (102, 82) and
  // leave a 10 pixel rim of the holder showing on each side.
  TziRPanelGrad* mover = AddPanel(form, holder, "DragParent", Rect(10, 10, kCellWidth - 122, kCellHeight - 10));
  mover->SetCaption("Drag holder");
  mover->SetGradientStyle(gsHorizontalCenter);
  mover->SetMoveWho(mwParent);
  AddLabel(host, "Drag the last two with the left button:\na dotted outline shows where they land.", kGap,
           top + kCellHeight + kGap);
  // Must stay last: BuildPanelGradPage takes it from the back to tell it from the seven styles.
  panels.push_back(self);
  return panels;
}

void BuildPanelGradPage(TForm* form, TWinControl* host) {
  Panels panels = BuildPanels(form, host);
  TziRPanelGrad* self = panels.back();
  panels.pop_back();
  auto t = std::make_shared<Targets>();
  t->Styles = panels;
  t->All = panels;
  t->All.push_back(self);
  t->Draggers = {self};
  EditorColumn editors(host);
  // In each of these calls the table is named twice, once to fill the combo box and once to look
  // up the chosen value; the two must be the same.
  OnChoice(t, editors.Combo("BeginColor", kBeginColours), kBeginColours,
           [](TziRPanelGrad* p, int v) { p->SetBeginColor(TColor(v)); });
  OnChoice(t, editors.Combo("EndColor", kEndColours), kEndColours,
           [](TziRPanelGrad* p, int v) { p->SetEndColor(TColor(v)); });
  OnChoice(t, editors.Combo("BorderColor", kBorderColours), kBorderColours,
           [](TziRPanelGrad* p, int v) { p->SetBorderColor(TColor(v)); });
  OnChoice(t, editors.Combo("BorderLines", kBorderLines), kBorderLines,
           [](TziRPanelGrad* p, int v) { p->SetBorderLines(static_cast<TBorderLines>(v)); });
  OnChoice(t, editors.Combo("BevelOuter", kBevels), kBevels,
           [](TziRPanelGrad* p, int v) { p->SetBevelOuter(static_cast<TBevelCut>(v)); });
  OnChoice(t, editors.Combo("BevelInner", kBevels), kBevels,
           [](TziRPanelGrad* p, int v) { p->SetBevelInner(static_cast<TBevelCut>(v)); });
  TSpinEdit* bevelWidth = editors.Spin("BevelWidth", 1, 10);
  // The number in the box is the value itself, so this needs no table and goes to ApplyTo
  // directly.
  bevelWidth->OnChange = [t, bevelWidth](TObject*) {
    const int v = bevelWidth->Value();
    t->ApplyTo(t->All, [v](TziRPanelGrad* p) { p->SetBevelWidth(v); });
  };
  OnChoice(t, editors.Combo("BorderStyle", kBorderStyles), kBorderStyles,
           [](TziRPanelGrad* p, int v) { p->SetBorderStyle(static_cast<TBorderStyle>(v)); });
  OnChoice(t, editors.Combo("Alignment", kAlignments), kAlignments,
           [](TziRPanelGrad* p, int v) { p->SetAlignment(static_cast<TAlignment>(v)); });
  // An empty caption gives each panel its style's name.
  TEdit* caption = editors.Edit("Caption");
  // Only the style panels take the caption, so the panel to drag keeps its own. The function may
  // refer to the local text because ApplyTo runs it before returning.
  caption->OnChange = [t, caption](TObject*) {
    const std::string text = caption->Text();
    t->ApplyTo(t->Styles,
               [&](TziRPanelGrad* p) { p->SetCaption(text.empty() ? kStyleNames[p->GradientStyle()] : text); });
  };
  OnChoice(
      t, editors.Combo("MoveWho", kMoveWho), kMoveWho,
      [](TziRPanelGrad* p, int v) { p->SetMoveWho(static_cast<TWhoToMove>(v)); }, &Targets::Draggers);
  t->Stored = editors.Text("Stored form of gsHorizontal", 150);
  // With no panels to change, this only fills the memo, so the stored form shows before the first
  // edit.
  t->ApplyTo({}, [](TziRPanelGrad*) {});
}

GalleryPageRegistration registration({"Gradient panel", BuildPanelGradPage});

}  // namespace
