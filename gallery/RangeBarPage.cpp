// The range bar page: bars in both layouts and the three tick styles, each with boxes that
// show and set its two thumbs, beside controls that change the other properties of all of
// them. The page lays the bars out by their layout: the horizontal ones one below another,
// then the vertical ones side by side.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ziRRangeBar.h"
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"

namespace {

const char* TickName(TTickmarksStyle t) {
  switch (t) {
    case tmNone:
      return "no ticks";
    case tmInside:
      return "inside ticks";
    case tmOutside:
      return "outside ticks";
  }
  return "";
}

constexpr int kMargin = 16, kGap = 10, kBarLength = 340, kVerticalLength = 240, kBarThickness = 30, kInfoGap = 6;
constexpr int kControlsLeft = 540, kBoxWidth = 58;

// One bar and what shows beside it: its name and the boxes of thumbs A and B.
struct BarView {
  TziRRangeBar* Bar = nullptr;
  TTickmarksStyle Ticks = tmNone;
  QWidget* Info = nullptr;
  QLabel* Name = nullptr;
  QLabel* ALabel = nullptr;
  QLabel* BLabel = nullptr;
  QSpinBox* A = nullptr;
  QSpinBox* B = nullptr;

  bool Horizontal() const { return Bar->LayoutStyle() == etHorizontal; }

  // The name and the boxes from the bar, without writing back to it.
  void Show() const {
    Name->setText(QString(Horizontal() ? "horizontal, %1" : "vertical\n%1").arg(TickName(Ticks)));
    const QSignalBlocker quietA(A), quietB(B);
    A->setValue(Bar->ThumbAPosition());
    B->setValue(Bar->ThumbBPosition());
  }

  // Lays the info out for the bar's layout: in one row below a horizontal bar, in a
  // column beside a vertical one.
  void ArrangeInfo() {
    delete Info->layout();
    if (Horizontal()) {
      auto* row = new QHBoxLayout(Info);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(Name, 1);
      for (QWidget* w : std::initializer_list<QWidget*>{ALabel, A, BLabel, B}) row->addWidget(w);
    } else {
      auto* grid = new QGridLayout(Info);
      grid->setContentsMargins(0, 0, 0, 0);
      grid->addWidget(Name, 0, 0, 1, 2);
      grid->addWidget(ALabel, 1, 0);
      grid->addWidget(A, 1, 1);
      grid->addWidget(BLabel, 2, 0);
      grid->addWidget(B, 2, 1);
      grid->setRowStretch(3, 1);
    }
  }
};

struct Page {
  TForm* Form;
  TWinControl* Host;
  std::vector<std::unique_ptr<BarView>> Views;

  TziRRangeBar* First() const { return Views.front()->Bar; }
  void ShowAll() const {
    for (const auto& view : Views) view->Show();
  }

  // A bar with hints, its name and its thumbs' boxes; setup changes it before it shows.
  void AddBar(TLayoutStyle layout, TTickmarksStyle ticks, const std::function<void(TziRRangeBar*)>& setup = {}) {
    auto view = std::make_unique<BarView>();
    BarView* v = view.get();
    v->Ticks = ticks;
    v->Bar = new TziRRangeBar(Form);
    v->Bar->SetName("RangeBar" + std::to_string(Views.size() + 1));
    v->Bar->SetParent(Host);
    v->Bar->SetLayoutStyle(layout);
    v->Bar->SetTickMarksStyle(ticks);
    v->Bar->SetThumbAHint("Thumb A");
    v->Bar->SetThumbBHint("Thumb B");
    v->Bar->SetRangeHint("The range");
    v->Bar->SetShowHint(true);
    if (setup) setup(v->Bar);

    const QString name = QString::fromStdString(v->Bar->Name());
    v->Info = new QWidget(Host);
    v->Info->setObjectName("Info of " + name);
    v->Name = new QLabel(v->Info);
    v->Name->setObjectName("Name of " + name);
    v->ALabel = new QLabel(QStringLiteral("A"), v->Info);
    v->BLabel = new QLabel(QStringLiteral("B"), v->Info);
    for (QSpinBox** box : {&v->A, &v->B}) {
      *box = new QSpinBox(v->Info);
      (*box)->setRange(-1000, 1000);
      (*box)->setFixedWidth(kBoxWidth);
    }
    v->A->setObjectName("Thumb A of " + name);
    v->B->setObjectName("Thumb B of " + name);
    // A value typed in goes to the bar; every box then shows what the bars kept.
    QObject::connect(v->A, &QSpinBox::valueChanged, v->A, [this, v](int value) {
      v->Bar->SetThumbAPosition(value);
      ShowAll();
    });
    QObject::connect(v->B, &QSpinBox::valueChanged, v->B, [this, v](int value) {
      v->Bar->SetThumbBPosition(value);
      ShowAll();
    });
    // Every change the bar reports, from the mouse too, shows in its boxes.
    v->Bar->OnChange = [v](TObject*) { v->Show(); };
    v->Show();
    Views.push_back(std::move(view));
  }

  // The horizontal bars one below another, each with its info below it; then the vertical
  // bars side by side, each with its info to its right.
  void Layout() {
    ShowAll();  // the names first: they take part in the sizes
    int top = kMargin;
    for (const auto& v : Views) {
      if (!v->Horizontal()) continue;
      v->ArrangeInfo();
      v->Bar->SetBounds(kMargin, top, kBarLength, kBarThickness);
      const int infoTop = top + kBarThickness + 2, infoHeight = v->Info->sizeHint().height();
      v->Info->setGeometry(kMargin, infoTop, kBarLength, infoHeight);
      top = infoTop + infoHeight + kGap;
    }
    int left = kMargin;
    for (const auto& v : Views) {
      if (v->Horizontal()) continue;
      v->ArrangeInfo();
      v->Bar->SetBounds(left, top, kBarThickness, kVerticalLength);
      const QSize info = v->Info->sizeHint();
      v->Info->setGeometry(left + kBarThickness + kInfoGap, top, info.width(), info.height());
      left += kBarThickness + kInfoGap + info.width() + kGap;
    }
  }

  // A spin box that writes its value to every bar, then shows what the first bar kept, so
  // that an ignored or corrected write shows; the thumbs' boxes show what their bars kept.
  void AddNumber(QFormLayout* form, const char* name, int from, int to, std::function<void(TziRRangeBar*, int)> write,
                 std::function<int(TziRRangeBar*)> read) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    box->setValue(read(First()));
    QObject::connect(box, &QSpinBox::valueChanged, box, [this, box, write, read](int v) {
      for (const auto& view : Views) write(view->Bar, v);
      const QSignalBlocker quiet(box);
      box->setValue(read(First()));
      ShowAll();
    });
    form->addRow(name, box);
  }

  void AddFlag(QFormLayout* form, const char* name, std::function<void(TziRRangeBar*, bool)> write,
               std::function<bool(TziRRangeBar*)> read) {
    auto* box = new QCheckBox(name);
    box->setChecked(read(First()));
    QObject::connect(box, &QCheckBox::toggled, box, [this, write](bool v) {
      for (const auto& view : Views) write(view->Bar, v);
    });
    form->addRow(box);
  }

  void AddControls() {
    auto* panel = new QWidget(Host);
    panel->setObjectName("Controls");
    panel->move(kControlsLeft, kMargin);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    AddNumber(form, "Min", -1000, 1000, &TziRRangeBar::SetMin, &TziRRangeBar::Min);
    AddNumber(form, "Max", -1000, 1000, &TziRRangeBar::SetMax, &TziRRangeBar::Max);
    AddNumber(form, "Frequency", -5, 100, &TziRRangeBar::SetFrequency, &TziRRangeBar::Frequency);
    AddNumber(form, "NonCrossMin", -5, 100, &TziRRangeBar::SetNonCrossMin, &TziRRangeBar::NonCrossMin);
    AddNumber(form, "ThumbWidth", 0, 40, &TziRRangeBar::SetThumbWidth, &TziRRangeBar::ThumbWidth);
    AddFlag(form, "CrossOver", &TziRRangeBar::SetCrossOver, &TziRRangeBar::CrossOver);
    AddFlag(form, "Push", &TziRRangeBar::SetPush, &TziRRangeBar::Push);
    AddFlag(form, "ReadOnly", &TziRRangeBar::SetReadOnly, &TziRRangeBar::ReadOnly);
    AddFlag(form, "ShowHint", &TziRRangeBar::SetShowHint, &TziRRangeBar::ShowHint);

    // The layout of the first bar: a live change swaps its width and height, and the page
    // then lays itself out again.
    auto* layout = new QComboBox;
    layout->setObjectName("First bar's layout");
    layout->addItems({"etHorizontal", "etVertical"});
    QObject::connect(layout, &QComboBox::currentIndexChanged, layout, [this](int i) {
      First()->SetLayoutStyle(i == 0 ? etHorizontal : etVertical);
      Layout();
    });
    form->addRow("First bar's layout", layout);
    panel->resize(panel->sizeHint());
  }
};

void Build(TForm* form, TWinControl* host) {
  auto* page = new Page{form, host, {}};
  // The page lives as long as the widgets whose handlers use it.
  QObject::connect(host, &QObject::destroyed, [page] { delete page; });
  page->AddBar(etHorizontal, tmOutside);
  page->AddBar(etHorizontal, tmInside, [](TziRRangeBar* bar) { bar->SetRangeColor(clYellow); });
  page->AddBar(etHorizontal, tmNone, [](TziRRangeBar* bar) {
    bar->SetThumbAPosition(14);
    bar->SetThumbBPosition(6);  // crossed: the range shows as the two outer pieces
  });
  page->AddBar(etVertical, tmOutside);
  page->AddBar(etVertical, tmInside, [](TziRRangeBar* bar) {
    bar->SetThumbAColor(clAqua);
    bar->SetThumbBColor(clFuchsia);
    bar->SetPush(true);
  });
  page->AddBar(etVertical, tmNone, [](TziRRangeBar* bar) { bar->SetGaugeColor(clTeal); });
  page->Layout();
  page->AddControls();
}

GalleryPageRegistration reg({"Range bar", Build});

}  // namespace
