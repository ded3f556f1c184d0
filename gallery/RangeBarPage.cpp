// The range bar page: bars in both layouts and the three tick styles, each with a line
// showing its thumbs, beside controls that change the properties of all of them.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <functional>
#include <vector>

#include "components/ziRRangeBar.h"
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"

namespace {

const char* TickName(TTickmarksStyle t) {
  switch (t) {
    case tmNone: return "no ticks";
    case tmInside: return "inside ticks";
    case tmOutside: return "outside ticks";
  }
  return "";
}

struct Page {
  TForm* Form;
  TWinControl* Host;
  std::vector<TziRRangeBar*> Bars;

  // A bar with hints and a label that follows its thumbs; setup changes it before it shows.
  void AddBar(TLayoutStyle layout, TTickmarksStyle ticks, TRect bounds,
              const std::function<void(TziRRangeBar*)>& setup = {}) {
    auto* bar = new TziRRangeBar(Form);
    bar->SetParent(Host);
    bar->SetLayoutStyle(layout);
    bar->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    bar->SetTickMarksStyle(ticks);
    bar->SetThumbAHint("Thumb A");
    bar->SetThumbBHint("Thumb B");
    bar->SetRangeHint("The range");
    bar->SetShowHint(true);
    if (setup) setup(bar);
    auto* label = new QLabel(Host);
    const QString name =
        QString(layout == etHorizontal ? "%1, %2" : "%1\n%2").arg(layout == etHorizontal ? "horizontal" : "vertical", TickName(ticks));
    auto show = [bar, label, name](TObject*) {
      label->setText(QString("%1\nA %2, B %3").arg(name).arg(bar->ThumbAPosition()).arg(bar->ThumbBPosition()));
    };
    bar->OnChange = show;
    show(bar);
    const int lines = layout == etHorizontal ? 2 : 3, height = label->fontMetrics().lineSpacing() * lines + 4;
    if (layout == etHorizontal) label->setGeometry(bounds.Left, bounds.Bottom + 2, bounds.Width(), height);
    else label->setGeometry(bounds.Right + 6, bounds.Top, 100, height);
    Bars.push_back(bar);
  }

  // A spin box that writes its value to every bar, then shows what the first bar kept, so
  // that an ignored or corrected write shows.
  void AddNumber(QFormLayout* form, const char* name, int from, int to, std::function<void(TziRRangeBar*, int)> write,
                 std::function<int(TziRRangeBar*)> read) {
    auto* box = new QSpinBox;
    box->setRange(from, to);
    box->setValue(read(Bars.front()));
    QObject::connect(box, &QSpinBox::valueChanged, box, [this, box, write, read](int v) {
      for (TziRRangeBar* bar : Bars) write(bar, v);
      QSignalBlocker quiet(box);
      box->setValue(read(Bars.front()));
    });
    form->addRow(name, box);
  }

  void AddFlag(QFormLayout* form, const char* name, std::function<void(TziRRangeBar*, bool)> write,
               std::function<bool(TziRRangeBar*)> read) {
    auto* box = new QCheckBox(name);
    box->setChecked(read(Bars.front()));
    QObject::connect(box, &QCheckBox::toggled, box, [this, write](bool v) {
      for (TziRRangeBar* bar : Bars) write(bar, v);
    });
    form->addRow(box);
  }

  void AddControls(TRect bounds) {
    auto* panel = new QWidget(Host);
    panel->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    auto* form = new QFormLayout(panel);
    AddNumber(form, "Min", -1000, 1000, &TziRRangeBar::SetMin, &TziRRangeBar::Min);
    AddNumber(form, "Max", -1000, 1000, &TziRRangeBar::SetMax, &TziRRangeBar::Max);
    AddNumber(form, "Thumb A", -1000, 1000, &TziRRangeBar::SetThumbAPosition, &TziRRangeBar::ThumbAPosition);
    AddNumber(form, "Thumb B", -1000, 1000, &TziRRangeBar::SetThumbBPosition, &TziRRangeBar::ThumbBPosition);
    AddNumber(form, "Frequency", -5, 100, &TziRRangeBar::SetFrequency, &TziRRangeBar::Frequency);
    AddNumber(form, "NonCrossMin", -5, 100, &TziRRangeBar::SetNonCrossMin, &TziRRangeBar::NonCrossMin);
    AddNumber(form, "ThumbWidth", 0, 40, &TziRRangeBar::SetThumbWidth, &TziRRangeBar::ThumbWidth);
    AddFlag(form, "CrossOver", &TziRRangeBar::SetCrossOver, &TziRRangeBar::CrossOver);
    AddFlag(form, "Push", &TziRRangeBar::SetPush, &TziRRangeBar::Push);
    AddFlag(form, "ReadOnly", &TziRRangeBar::SetReadOnly, &TziRRangeBar::ReadOnly);
    AddFlag(form, "ShowHint", &TziRRangeBar::SetShowHint, &TziRRangeBar::ShowHint);

    // The layout of the first bar: a live change swaps its width and height.
    auto* layout = new QComboBox;
    layout->addItems({"etHorizontal", "etVertical"});
    TziRRangeBar* first = Bars.front();
    QObject::connect(layout, &QComboBox::currentIndexChanged, layout, [first](int i) {
      first->SetLayoutStyle(i == 0 ? etHorizontal : etVertical);
    });
    form->addRow("First bar's layout", layout);
  }
};

void Build(TForm* form, TWinControl* host) {
  auto* page = new Page{form, host, {}};
  // The page lives as long as the widgets whose handlers use it.
  QObject::connect(host, &QObject::destroyed, [page] { delete page; });
  page->AddBar(etHorizontal, tmOutside, {16, 16, 356, 46});
  page->AddBar(etHorizontal, tmInside, {16, 96, 356, 126}, [](TziRRangeBar* bar) { bar->SetRangeColor(clYellow); });
  page->AddBar(etHorizontal, tmNone, {16, 176, 356, 206}, [](TziRRangeBar* bar) {
    bar->SetThumbAPosition(14);
    bar->SetThumbBPosition(6);  // crossed: the range shows as the two outer pieces
  });
  page->AddBar(etVertical, tmOutside, {16, 256, 46, 496});
  page->AddBar(etVertical, tmInside, {146, 256, 176, 496}, [](TziRRangeBar* bar) {
    bar->SetThumbAColor(clAqua);
    bar->SetThumbBColor(clFuchsia);
    bar->SetPush(true);
  });
  page->AddBar(etVertical, tmNone, {276, 256, 306, 496}, [](TziRRangeBar* bar) { bar->SetGaugeColor(clTeal); });
  page->AddControls({400, 16, 730, 480});
}

GalleryPageRegistration reg({"Range bar", Build});

}  // namespace
