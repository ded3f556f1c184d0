// The gradient panel: one paint (compose off screen, copy to the control) in each of the
// seven styles at 60 x 60, 400 x 300 and 1000 x 1000, on a shown offscreen form. A paint
// at 400 x 300 must stay well inside one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

#include "components/ziRPanelGrad.h"
#include "toolkit/Forms.h"

namespace {

const char* const kStyles[] = {"gsHorizontal", "gsVertical", "gsVerticalCenter", "gsHorizontalCenter", "gsElliptic",
                               "gsRectangle",  "gsXP"};

void BM_PanelPaint(benchmark::State& state) {
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  TForm form;
  auto* panel = new TziRPanelGrad(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, w, h);
  panel->SetGradientStyle(static_cast<TGradientStyle>(state.range(0)));
  panel->SetBeginColor(RGB(20, 60, 200));
  panel->SetEndColor(RGB(250, 240, 120));
  panel->SetBevelOuter(bvRaised);
  panel->SetCaption("Gradient panel");
  form.SetBounds(0, 0, w, h);
  form.ShowForm();
  QCoreApplication::processEvents();
  for (auto _ : state) panel->Repaint();
  state.SetLabel(std::string(kStyles[state.range(0)]) + " " + std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_PanelPaint)
    ->ArgsProduct({{gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic, gsRectangle, gsXP},
                   {60},
                   {60}})
    ->ArgsProduct({{gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic, gsRectangle, gsXP},
                   {400},
                   {300}})
    ->ArgsProduct({{gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic, gsRectangle, gsXP},
                   {1000},
                   {1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
