// The range bar page: bars in both layouts and the three tick styles, each with boxes that
// show and set its two thumbs, beside controls that change the other properties of all of
// them. The page lays the bars out by their layout: the horizontal ones one below another,
// then the vertical ones side by side.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ziRRangeBar.h"
#include "gallery/GalleryControls.h"
#include "gallery/GalleryPage.h"

namespace {

using namespace gallery;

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
constexpr int kControlsLeft = 540, kBoxWidth = 58, kBoxHeight = 22, kLetterWidth = 14;
constexpr int kFieldLeft = 100, kRowHeight = 26;

// One bar and what shows beside it: its name and the boxes of thumbs A and B.
struct BarView {
  TziRRangeBar* Bar = nullptr;
  TTickmarksStyle Ticks = tmNone;
  TWinControl* Info = nullptr;
  TLabel* Name = nullptr;
  TLabel* ALabel = nullptr;
  TLabel* BLabel = nullptr;
  TSpinEdit* A = nullptr;
  TSpinEdit* B = nullptr;

  bool Horizontal() const { return Bar->LayoutStyle() == etHorizontal; }

  // The name and the boxes from the bar, without writing back to it.
  void Show() const {
    Name->SetCaption(std::string(Horizontal() ? "horizontal, " : "vertical\n") + TickName(Ticks));
    SetQuietly(A, Bar->ThumbAPosition());
    SetQuietly(B, Bar->ThumbBPosition());
  }

  // Lays the info out for the bar's layout, at (left, top): in one row below a horizontal
  // bar, in a column beside a vertical one.
  void ArrangeInfo(int left, int top) {
    if (Horizontal()) {
      const int bLeft = kBarLength - kBoxWidth, aLeft = bLeft - kLetterWidth - 6 - kBoxWidth;
      Name->SetLeft(0);
      Name->SetTop((kBoxHeight - Name->Height()) / 2);
      ALabel->SetBounds(aLeft - kLetterWidth, 4, ALabel->Width(), ALabel->Height());
      A->SetBounds(aLeft, 0, kBoxWidth, kBoxHeight);
      BLabel->SetBounds(bLeft - kLetterWidth, 4, BLabel->Width(), BLabel->Height());
      B->SetBounds(bLeft, 0, kBoxWidth, kBoxHeight);
      Info->SetBounds(left, top, kBarLength, kBoxHeight);
    } else {
      Name->SetLeft(0);
      Name->SetTop(0);
      const int aTop = Name->Height() + 4, bTop = aTop + kBoxHeight + 4;
      ALabel->SetBounds(0, aTop + 4, ALabel->Width(), ALabel->Height());
      A->SetBounds(kLetterWidth, aTop, kBoxWidth, kBoxHeight);
      BLabel->SetBounds(0, bTop + 4, BLabel->Width(), BLabel->Height());
      B->SetBounds(kLetterWidth, bTop, kBoxWidth, kBoxHeight);
      Info->SetBounds(left, top, std::max(Name->Width(), kLetterWidth + kBoxWidth), bTop + kBoxHeight);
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
  void AddBar(const std::shared_ptr<Page>& self, TLayoutStyle layout, TTickmarksStyle ticks,
              const std::function<void(TziRRangeBar*)>& setup = {}) {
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

    const std::string name = v->Bar->Name();
    v->Info = new TWinControl(Form);
    v->Info->SetName("Info of " + name);
    v->Info->SetParentColor(true);
    v->Info->SetParent(Host);
    v->Name = AddLabel(v->Info, "", 0, 0);
    v->Name->SetName("Name of " + name);
    v->ALabel = AddLabel(v->Info, "A", 0, 0);
    v->BLabel = AddLabel(v->Info, "B", 0, 0);
    v->A = AddSpin(v->Info, -1000, 1000, 0, Rect(0, 0, kBoxWidth, kBoxHeight));
    v->B = AddSpin(v->Info, -1000, 1000, 0, Rect(0, 0, kBoxWidth, kBoxHeight));
    v->A->SetName("Thumb A of " + name);
    v->B->SetName("Thumb B of " + name);
    // A value typed in goes to the bar; every box then shows what the bars kept. The
    // handlers hold the page.
    v->A->OnChange = [self, v](TObject*) {
      v->Bar->SetThumbAPosition(v->A->Value());
      self->ShowAll();
    };
    v->B->OnChange = [self, v](TObject*) {
      v->Bar->SetThumbBPosition(v->B->Value());
      self->ShowAll();
    };
    // Every change the bar reports, from the mouse too, shows in its boxes.
    v->Bar->OnChange = [self, v](TObject*) { v->Show(); };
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
      v->Bar->SetBounds(kMargin, top, kBarLength, kBarThickness);
      const int infoTop = top + kBarThickness + 2;
      v->ArrangeInfo(kMargin, infoTop);
      top = infoTop + v->Info->Height() + kGap;
    }
    int left = kMargin;
    for (const auto& v : Views) {
      if (v->Horizontal()) continue;
      v->Bar->SetBounds(left, top, kBarThickness, kVerticalLength);
      v->ArrangeInfo(left + kBarThickness + kInfoGap, top);
      left += kBarThickness + kInfoGap + v->Info->Width() + kGap;
    }
  }

  // A spin edit that writes its value to every bar, then shows what the first bar kept, so
  // that an ignored or corrected write shows; the thumbs' boxes show what their bars kept.
  void AddNumber(const std::shared_ptr<Page>& self, TWinControl* panel, int& top, const char* name, int from, int to,
                 std::function<void(TziRRangeBar*, int)> write, std::function<int(TziRRangeBar*)> read) {
    AddLabel(panel, name, 0, top + 4);
    TSpinEdit* box = AddSpin(panel, from, to, read(First()), Rect(kFieldLeft, top, kFieldLeft + 64, top + kBoxHeight));
    box->SetName(name);
    box->OnChange = [self, box, write, read](TObject*) {
      const int v = box->Value();
      for (const auto& view : self->Views) write(view->Bar, v);
      SetQuietly(box, read(self->First()));
      self->ShowAll();
    };
    top += kRowHeight;
  }

  void AddFlag(const std::shared_ptr<Page>& self, TWinControl* panel, int& top, const char* name,
               std::function<void(TziRRangeBar*, bool)> write, std::function<bool(TziRRangeBar*)> read) {
    TCheckBox* box = AddCheck(panel, name, read(First()), Rect(0, top, kFieldLeft + 100, top + kBoxHeight));
    box->OnClick = [self, box, write](TObject*) {
      for (const auto& view : self->Views) write(view->Bar, box->Checked());
    };
    top += kRowHeight;
  }

  void AddControls(const std::shared_ptr<Page>& self) {
    auto* panel = new TWinControl(Form);
    panel->SetName("Controls");
    panel->SetParentColor(true);
    panel->SetParent(Host);
    int top = 0;
    AddNumber(self, panel, top, "Min", -1000, 1000, &TziRRangeBar::SetMin, &TziRRangeBar::Min);
    AddNumber(self, panel, top, "Max", -1000, 1000, &TziRRangeBar::SetMax, &TziRRangeBar::Max);
    AddNumber(self, panel, top, "Frequency", -5, 100, &TziRRangeBar::SetFrequency, &TziRRangeBar::Frequency);
    AddNumber(self, panel, top, "NonCrossMin", -5, 100, &TziRRangeBar::SetNonCrossMin, &TziRRangeBar::NonCrossMin);
    AddNumber(self, panel, top, "ThumbWidth", 0, 40, &TziRRangeBar::SetThumbWidth, &TziRRangeBar::ThumbWidth);
    AddFlag(self, panel, top, "CrossOver", &TziRRangeBar::SetCrossOver, &TziRRangeBar::CrossOver);
    AddFlag(self, panel, top, "Push", &TziRRangeBar::SetPush, &TziRRangeBar::Push);
    AddFlag(self, panel, top, "ReadOnly", &TziRRangeBar::SetReadOnly, &TziRRangeBar::ReadOnly);
    AddFlag(self, panel, top, "ShowHint", &TziRRangeBar::SetShowHint, &TziRRangeBar::ShowHint);

    // The layout of the first bar: a live change swaps its width and height, and the page
    // then lays itself out again.
    AddLabel(panel, "First bar's layout", 0, top + 4);
    TComboBox* layout =
        AddCombo(panel, {"etHorizontal", "etVertical"}, Rect(kFieldLeft, top, kFieldLeft + 100, top + kBoxHeight));
    layout->SetName("First bar's layout");
    layout->OnChange = [self, layout](TObject*) {
      self->First()->SetLayoutStyle(layout->ItemIndex() == 0 ? etHorizontal : etVertical);
      self->Layout();
    };
    top += kRowHeight;
    panel->SetBounds(kControlsLeft, kMargin, kFieldLeft + 100, top);
  }
};

void Build(TForm* form, TWinControl* host) {
  auto page = std::make_shared<Page>(Page{form, host, {}});
  page->AddBar(page, etHorizontal, tmOutside);
  page->AddBar(page, etHorizontal, tmInside, [](TziRRangeBar* bar) { bar->SetRangeColor(clYellow); });
  page->AddBar(page, etHorizontal, tmNone, [](TziRRangeBar* bar) {
    bar->SetThumbAPosition(14);
    bar->SetThumbBPosition(6);  // crossed: the range shows as the two outer pieces
  });
  page->AddBar(page, etVertical, tmOutside);
  page->AddBar(page, etVertical, tmInside, [](TziRRangeBar* bar) {
    bar->SetThumbAColor(clAqua);
    bar->SetThumbBColor(clFuchsia);
    bar->SetPush(true);
  });
  page->AddBar(page, etVertical, tmNone, [](TziRRangeBar* bar) { bar->SetGaugeColor(clTeal); });
  page->Layout();
  page->AddControls(page);
}

GalleryPageRegistration reg({"Range bar", Build});

}  // namespace
