// The knob page: one knob for each knob graphic in each mark style, each with a box that
// shows and sets its position, and controls that set the other properties of all of them.
// Turning a knob shows its new position in its box.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"

namespace {

struct NamedColour {
  const char* Name;
  TColor Value;
};

const NamedColour kBackgrounds[] = {
    {"clSilver", clSilver}, {"clBtnFace", clBtnFace}, {"clWhite", clWhite}, {"clNavy", clNavy}};
const NamedColour kFaces[] = {
    {"clSilver", clSilver}, {"clBtnFace", clBtnFace}, {"clYellow", clYellow}, {"clAqua", clAqua}};
const NamedColour kTicks[] = {{"clBlack", clBlack}, {"clRed", clRed}, {"clBlue", clBlue}, {"clWhite", clWhite}};

const char* const kGraphicNames[] = {"kgNone", "kgSmall", "kgMedium", "kgLarge"};
const char* const kMarkNames[] = {"msLine", "msCircle", "msGraphic"};

constexpr int kCellWidth = 112, kCellHeight = 140, kGridLeft = 88, kGridTop = 26, kDrawnSize = 80;
constexpr int kBoxWidth = 64, kBoxHeight = 22;

using Knobs = std::vector<TziRKnob*>;

QLabel* AddLabel(TWinControl* host, const QString& text, int x, int y, int w) {
  auto* label = new QLabel(text, host);
  label->setGeometry(x, y, w, 20);
  return label;
}

// A labelled control on the page's right-hand column, one row per call.
class SideColumn {
 public:
  SideColumn(TWinControl* host, int left) : host_(host), left_(left) {}

  QSpinBox* Spin(const char* caption, int value) {
    AddLabel(host_, caption, left_, top_, 80);
    auto* spin = new QSpinBox(host_);
    spin->setRange(-1000, 1000);
    spin->setValue(value);
    spin->setGeometry(left_ + 84, top_, 90, 22);
    top_ += 28;
    return spin;
  }

  template <std::size_t N>
  QComboBox* Colours(const char* caption, const NamedColour (&colours)[N]) {
    AddLabel(host_, caption, left_, top_, 80);
    auto* combo = new QComboBox(host_);
    for (const NamedColour& c : colours) combo->addItem(c.Name, QVariant::fromValue(c.Value));
    combo->setGeometry(left_ + 84, top_, 90, 22);
    top_ += 28;
    return combo;
  }

  QCheckBox* Check(const char* caption, bool checked) {
    auto* box = new QCheckBox(caption, host_);
    box->setChecked(checked);
    box->setGeometry(left_, top_, 174, 22);
    top_ += 26;
    return box;
  }

 private:
  TWinControl* host_;
  int left_, top_ = kGridTop;
};

// The knob's own position box, below it in its cell: a value typed in goes to the knob,
// and the box then shows what the knob kept; every change of the knob, from the mouse too,
// shows in the box.
void AddPositionBox(TWinControl* host, TziRKnob* knob, int cellLeft, int rowTop) {
  auto* box = new QSpinBox(host);
  box->setObjectName(QString::fromStdString("Position of " + knob->Name()));
  box->setRange(-1000, 1000);
  box->setValue(knob->Position());
  box->setToolTip(QStringLiteral("Position"));
  box->setGeometry(cellLeft + (kCellWidth - kBoxWidth) / 2, rowTop + kCellHeight - kBoxHeight - 8, kBoxWidth,
                   kBoxHeight);
  QObject::connect(box, &QSpinBox::valueChanged, box, [box, knob](int v) {
    knob->SetPosition(v);
    const QSignalBlocker quiet(box);
    box->setValue(knob->Position());
  });
}

Knobs BuildGrid(TForm* form, TWinControl* host) {
  Knobs knobs;
  for (int g = 0; g < 4; ++g) {
    const char* heading = g == kgNone ? "kgNone (drawn)" : kGraphicNames[g];
    AddLabel(host, heading, kGridLeft + g * kCellWidth, 4, kCellWidth)->setAlignment(Qt::AlignHCenter);
  }
  for (int m = 0; m < 3; ++m) {
    int rowTop = kGridTop + m * kCellHeight;
    AddLabel(host, kMarkNames[m], 8, rowTop + 40, kGridLeft - 8);
    for (int g = 0; g < 4; ++g) {
      auto* knob = new TziRKnob(form);
      knob->SetName(std::string(kMarkNames[m]) + "_" + kGraphicNames[g]);
      knob->SetParent(host);
      knob->SetMarkStyle(static_cast<TMarkStyle>(m));
      knob->SetKnobGraphic(static_cast<TKnobGraphic>(g));
      const int size = g == kgNone ? kDrawnSize : knob->Width();  // a drawn face takes any size
      const int cellLeft = kGridLeft + g * kCellWidth, knobArea = kCellHeight - kBoxHeight - 12;
      knob->SetBounds(cellLeft + (kCellWidth - size) / 2, rowTop + (knobArea - size) / 2, size, size);
      knob->SetPosition(25 + 25 * m);
      knob->SetHint(knob->Name());
      knob->SetShowHint(true);
      AddPositionBox(host, knob, cellLeft, rowTop);
      knobs.push_back(knob);
    }
  }
  return knobs;
}

// Calls apply(knob, value) on every knob when the control signals a new value.
template <typename Control, typename Sender, typename Value, typename Apply>
void OnEachKnob(Control* control, void (Sender::*signal)(Value), const Knobs& knobs, Apply apply) {
  QObject::connect(control, signal, control, [knobs, apply](Value v) {
    for (TziRKnob* k : knobs) apply(k, v);
  });
}

TColor ColourAt(const QComboBox* combo, int index) { return combo->itemData(index).value<TColor>(); }

void BuildControls(TWinControl* host, const Knobs& knobs) {
  SideColumn side(host, kGridLeft + 4 * kCellWidth + 12);
  QSpinBox* min = side.Spin("Min", 0);
  QSpinBox* max = side.Spin("Max", 100);
  QComboBox* colour = side.Colours("Color", kBackgrounds);
  QComboBox* face = side.Colours("FaceColor", kFaces);
  QComboBox* tick = side.Colours("TickColor", kTicks);
  QCheckBox* drag = side.Check("AllowUserDrag", true);
  QCheckBox* rotation = side.Check("RotationEffect", false);
  QCheckBox* enabled = side.Check("Enabled", true);
  QLabel* turned = AddLabel(host, "Turn a knob with any mouse button.", kGridLeft, kGridTop + 3 * kCellHeight + 4, 440);

  OnEachKnob(min, &QSpinBox::valueChanged, knobs, [](TziRKnob* k, int v) { k->SetMin(v); });
  OnEachKnob(max, &QSpinBox::valueChanged, knobs, [](TziRKnob* k, int v) { k->SetMax(v); });
  OnEachKnob(colour, &QComboBox::currentIndexChanged, knobs,
             [colour](TziRKnob* k, int i) { k->SetColor(ColourAt(colour, i)); });
  OnEachKnob(face, &QComboBox::currentIndexChanged, knobs,
             [face](TziRKnob* k, int i) { k->SetFaceColor(ColourAt(face, i)); });
  OnEachKnob(tick, &QComboBox::currentIndexChanged, knobs,
             [tick](TziRKnob* k, int i) { k->SetTickColor(ColourAt(tick, i)); });
  OnEachKnob(drag, &QCheckBox::toggled, knobs, [](TziRKnob* k, bool on) { k->SetAllowUserDrag(on); });
  OnEachKnob(rotation, &QCheckBox::toggled, knobs, [](TziRKnob* k, bool on) {
    k->SetRotationEffect(on);  // stored only: repainted here to show it
    k->Repaint();
  });
  OnEachKnob(enabled, &QCheckBox::toggled, knobs, [](TziRKnob* k, bool on) { k->SetEnabled(on); });
  for (TziRKnob* k : knobs) {
    auto* box = host->findChild<QSpinBox*>(QString::fromStdString("Position of " + k->Name()));
    k->OnChange = [turned, box](TObject* sender, int value) {
      auto* knob = static_cast<TziRKnob*>(sender);
      turned->setText(QString::fromStdString(knob->Name() + ": Position " + std::to_string(value)));
      const QSignalBlocker quiet(box);
      box->setValue(value);
    };
  }
}

void BuildKnobPage(TForm* form, TWinControl* host) { BuildControls(host, BuildGrid(form, host)); }

GalleryPageRegistration registration({"Knob", BuildKnobPage});

}  // namespace
