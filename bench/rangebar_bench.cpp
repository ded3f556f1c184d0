// The range bar: one paint of a shown bar in each layout and tick style (and of a scale
// denser than the track's pixels), and a drag of a thumb by 100 pointer moves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <climits>
#include <memory>

#include "components/ziRRangeBar.h"
#include "toolkit/Forms.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// A default bar, shown on a form, in the given layout and tick style.
struct ShownBar {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TziRRangeBar* Bar = new TziRRangeBar(Form.get());

  ShownBar(TLayoutStyle layout, TTickmarksStyle ticks) {
    Form->SetBounds(0, 0, 300, 300);
    Bar->SetParent(Form.get());
    Bar->SetLayoutStyle(layout);
    Bar->SetTickMarksStyle(ticks);
    Form->ShowForm();
    QApplication::processEvents();
  }
};

void BM_Paint(benchmark::State& state) {
  ShownBar shown(static_cast<TLayoutStyle>(state.range(0)), static_cast<TTickmarksStyle>(state.range(1)));
  for (auto _ : state) shown.Bar->Repaint();
  state.SetLabel(std::string(state.range(0) == etHorizontal ? "horizontal" : "vertical") + ", " +
                 (state.range(1) == tmNone     ? "no ticks"
                  : state.range(1) == tmInside ? "inside"
                                               : "outside"));
}
BENCHMARK(BM_Paint)->ArgsProduct({{etHorizontal, etVertical}, {tmNone, tmInside, tmOutside}});

void BM_PaintFullIntegerScale(benchmark::State& state) {
  ShownBar shown(etHorizontal, tmOutside);
  shown.Bar->SetMin(INT_MIN);
  shown.Bar->SetMax(INT_MAX);
  for (auto _ : state) shown.Bar->Repaint();
}
BENCHMARK(BM_PaintFullIntegerScale);

void Send(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons) {
  const QPointF at(x, 15);
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
  QApplication::sendEvent(w, &e);
}

// Press on thumb B (at 80), 100 moves swinging wider across the track, the last one back
// at the press point, so that thumb B is there again for the next round; release.
void BM_Drag100Moves(benchmark::State& state) {
  ShownBar shown(etHorizontal, tmOutside);
  TziRRangeBar* bar = shown.Bar;
  auto along = [](int i) { return i == 100 ? 80 : 80 + (i % 2 ? i : -i) * 7 / 10; };
  for (auto _ : state) {
    Send(QtWidgetOf(bar), QEvent::MouseButtonPress, 80, Qt::LeftButton);
    for (int i = 1; i <= 100; ++i) Send(QtWidgetOf(bar), QEvent::MouseMove, along(i), Qt::LeftButton);
    Send(QtWidgetOf(bar), QEvent::MouseButtonRelease, 80, Qt::NoButton);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Drag100Moves);

}  // namespace
