// The knob page: one knob for each knob graphic in each mark style, each with a box that
// shows and sets its position, and controls that set the other properties of all of them.
// Turning a knob shows its new position in its box.
#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "gallery/GalleryControls.h"
#include "gallery/GalleryPage.h"

namespace {

using namespace gallery;

struct NamedColour {
  const char* Name;
  TColor Value;
};

// The order here is the order of the combo box's items: the handlers in BuildControls use the
// chosen item's index to look up the colour in the same table.
const std::vector<NamedColour> kBackgrounds = {
    {"clSilver", clSilver}, {"clBtnFace", clBtnFace}, {"clWhite", clWhite}, {"clNavy", clNavy}};
const std::vector<NamedColour> kFaces = {
    {"clSilver", clSilver}, {"clBtnFace", clBtnFace}, {"clYellow", clYellow}, {"clAqua", clAqua}};
const std::vector<NamedColour> kTicks = {
    {"clBlack", clBlack}, {"clRed", clRed}, {"clBlue", clBlue}, {"clWhite", clWhite}};

// Both arrays are indexed by numbers that BuildGrid also casts to TKnobGraphic and TMarkStyle, so
// their order must follow the values of those enums.
const char* const kGraphicNames[] = {"kgNone", "kgSmall", "kgMedium", "kgLarge"};
const char* const kMarkNames[] = {"msLine", "msCircle", "msGraphic"};

constexpr int kCellWidth = 112, kCellHeight = 140, kGridLeft = 88, kGridTop = 26, kDrawnSize = 80;
constexpr int kBoxWidth = 64, kBoxHeight = 22;

using Knobs = std::vector<TziRKnob*>;

// A labelled control on the page's right-hand column, one row per call.
class SideColumn {
 public:
  SideColumn(TWinControl* host, int left) : host_(host), left_(left) {}

  // Every spin edit here gets the range -1000 to 1000. The label sits 3 pixels lower than the box,
  // and the row takes 28 pixels.
  TSpinEdit* Spin(const char* caption, int value) {
    AddLabel(host_, caption, left_, top_ + 3);
    TSpinEdit* spin = AddSpin(host_, -1000, 1000, value, Rect(left_ + 84, top_, left_ + 174, top_ + 22));
    top_ += 28;
    return spin;
  }

  TComboBox* Colours(const char* caption, const std::vector<NamedColour>& colours) {
    AddLabel(host_, caption, left_, top_ + 3);
    std::vector<std::string> names;
    for (const NamedColour& c : colours) names.push_back(c.Name);
    TComboBox* combo = AddCombo(host_, names, Rect(left_ + 84, top_, left_ + 174, top_ + 22));
    top_ += 28;
    return combo;
  }

  TCheckBox* Check(const char* caption, bool checked) {
    TCheckBox* box = AddCheck(host_, caption, checked, Rect(left_, top_, left_ + 174, top_ + 22));
    top_ += 26;
    return box;
  }

 private:
  TWinControl* host_;
  // The top of the next free row: it starts level with the grid, and each method moves it down
  // past the row it added, so the order of calls is the order on the page.
  int left_, top_ = kGridTop;
};

// The knob's own position box, below it in its cell: a value typed in goes to the knob,
// and the box then shows what the knob kept; every change of the knob, from the mouse too,
// shows in the box.
TSpinEdit* AddPositionBox(TWinControl* host, TziRKnob* knob, int cellLeft, int rowTop) {
  // Centred across the cell and 8 pixels above its bottom: (112 - 64) / 2 = 24 from the cell's
  // left and 140 - 22 - 8 = 110 below the row's top.
  const int left = cellLeft + (kCellWidth - kBoxWidth) / 2, top = rowTop + kCellHeight - kBoxHeight - 8;
  TSpinEdit* box = AddSpin(host, -1000, 1000, knob->Position(), Rect(left, top, left + kBoxWidth, top + kBoxHeight));
  box->SetName("Position of " + knob->Name());
  box->SetHint("Position");
  box->SetShowHint(true);
  box->OnChange = [box, knob](TObject*) {
    knob->SetPosition(box->Value());
    // Reads the position back from the knob, which may differ from the typed value, and writes it
    // without running this handler again.
    SetQuietly(box, knob->Position());
  };
  return box;
}

// Columns are the knob graphics and rows the mark styles. Knobs and boxes are appended in step, so
// boxes[i] belongs to knobs[i]; BuildControls relies on this when it connects them.
Knobs BuildGrid(TForm* form, TWinControl* host, std::vector<TSpinEdit*>& boxes) {
  Knobs knobs;
  for (int g = 0; g < 4; ++g) {
    TLabel* heading = AddLabel(host, g == kgNone ? "kgNone (drawn)" : kGraphicNames[g], 0, 6);
    // The label is placed only now because centring it over its column needs the width it has with
    // its caption.
    heading->SetLeft(kGridLeft + g * kCellWidth + (kCellWidth - heading->Width()) / 2);
  }
  for (int m = 0; m < 3; ++m) {
    int rowTop = kGridTop + m * kCellHeight;
    AddLabel(host, kMarkNames[m], 8, rowTop + 43);
    for (int g = 0; g < 4; ++g) {
      auto* knob = new TziRKnob(form);
      knob->SetName(std::string(kMarkNames[m]) + "_" + kGraphicNames[g]);
      knob->SetParent(host);
      knob->SetMarkStyle(static_cast<TMarkStyle>(m));
      knob->SetKnobGraphic(static_cast<TKnobGraphic>(g));
      // Read after SetKnobGraphic, so that a knob with a graphic keeps the width it has with that
      // graphic set.
      const int size = g == kgNone ? kDrawnSize : knob->Width();  // a drawn face takes any size
      // The knob is centred in the part of the cell above the box: 140 - 22 - 12 = 106 pixels, so
      // a drawn knob of 80 starts (106 - 80) / 2 = 13 below the row's top and the box 4 below that
      // part.
      const int cellLeft = kGridLeft + g * kCellWidth, knobArea = kCellHeight - kBoxHeight - 12;
      knob->SetBounds(cellLeft + (kCellWidth - size) / 2, rowTop + (knobArea - size) / 2, size, size);
      // The rows start at 25, 50 and 75. This comes before AddPositionBox, which takes the box's
      // first value from the knob.
      knob->SetPosition(25 + 25 * m);
      knob->SetHint(knob->Name());
      knob->SetShowHint(true);
      boxes.push_back(AddPositionBox(host, knob, cellLeft, rowTop));
      knobs.push_back(knob);
    }
  }
  return knobs;
}

// The handlers copy the vector of knob pointers, since the caller's vector is gone by the time a
// control changes. The form owns the knobs themselves.
void BuildControls(TWinControl* host, const Knobs& knobs, const std::vector<TSpinEdit*>& boxes) {
  // The column begins 12 pixels right of the grid: 88 + 4 * 112 + 12 = 548.
  SideColumn side(host, kGridLeft + 4 * kCellWidth + 12);
  TSpinEdit* min = side.Spin("Min", 0);
  TSpinEdit* max = side.Spin("Max", 100);
  TComboBox* colour = side.Colours("Color", kBackgrounds);
  TComboBox* face = side.Colours("FaceColor", kFaces);
  TComboBox* tick = side.Colours("TickColor", kTicks);
  TCheckBox* drag = side.Check("AllowUserDrag", true);
  TCheckBox* rotation = side.Check("RotationEffect", false);
  TCheckBox* enabled = side.Check("Enabled", true);
  TLabel* turned = AddLabel(host, "Turn a knob with any mouse button.", kGridLeft, kGridTop + 3 * kCellHeight + 7);

  min->OnChange = [knobs, min](TObject*) {
    for (TziRKnob* k : knobs) k->SetMin(min->Value());
  };
  max->OnChange = [knobs, max](TObject*) {
    for (TziRKnob* k : knobs) k->SetMax(max->Value());
  };
  colour->OnChange = [knobs, colour](TObject*) {
    for (TziRKnob* k : knobs) k->SetColor(kBackgrounds[static_cast<std::size_t>(colour->ItemIndex())].Value);
  };
  face->OnChange = [knobs, face](TObject*) {
    for (TziRKnob* k : knobs) k->SetFaceColor(kFaces[static_cast<std::size_t>(face->ItemIndex())].Value);
  };
  tick->OnChange = [knobs, tick](TObject*) {
    for (TziRKnob* k : knobs) k->SetTickColor(kTicks[static_cast<std::size_t>(tick->ItemIndex())].Value);
  };
  drag->OnClick = [knobs, drag](TObject*) {
    for (TziRKnob* k : knobs) k->SetAllowUserDrag(drag->Checked());
  };
  rotation->OnClick = [knobs, rotation](TObject*) {
    for (TziRKnob* k : knobs) {
      k->SetRotationEffect(rotation->Checked());  // stored only: repainted here to show it
      k->Repaint();
    }
  };
  enabled->OnClick = [knobs, enabled](TObject*) {
    for (TziRKnob* k : knobs) k->SetEnabled(enabled->Checked());
  };
  for (std::size_t i = 0; i < knobs.size(); ++i) {
    TSpinEdit* box = boxes[i];
    // Each knob reports to the one shared label and to its own box. The box is set quietly, as its
    // own handler would otherwise send the value back to the knob that is just reporting it.
    knobs[i]->OnChange = [turned, box](TObject* sender, int value) {
      auto* knob = static_cast<TziRKnob*>(sender);
      turned->SetCaption(knob->Name() + ": Position " + std::to_string(value));
      SetQuietly(box, value);
    };
  }
}

// The grid comes first because the controls need the finished knobs and boxes to connect to. Both
// vectors are local; what the handlers need from them is copied.
void BuildKnobPage(TForm* form, TWinControl* host) {
  std::vector<TSpinEdit*> boxes;
  Knobs knobs = BuildGrid(form, host, boxes);
  BuildControls(host, knobs, boxes);
}

// Its constructor adds the page to the gallery's list during static initialisation, before any
// window is built.
GalleryPageRegistration registration({"Knob", BuildKnobPage});

}  // namespace
