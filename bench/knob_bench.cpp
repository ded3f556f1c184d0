// The knob: one paint for each knob graphic and mark style, and a drag of 100 pointer
// moves (each move turns the knob and repaints it at once), on a shown offscreen form.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <string>

#include "components/ziRKnob.h"
#include "toolkit/Forms.h"
#include "toolkit/qt/QtPeer.h"

namespace {

struct ShownKnob {
  TForm form;
  TziRKnob* knob = new TziRKnob(&form);

  ShownKnob() {
    knob->SetParent(&form);
    form.SetBounds(0, 0, 200, 200);
    form.ShowForm();
    QCoreApplication::processEvents();
  }
};

const char* const kGraphics[] = {"kgNone", "kgSmall", "kgMedium", "kgLarge"};
const char* const kMarks[] = {"msLine", "msCircle", "msGraphic"};

void BM_KnobPaint(benchmark::State& state) {
  ShownKnob shown;
  TziRKnob* knob = shown.knob;
  knob->SetKnobGraphic(static_cast<TKnobGraphic>(state.range(0)));
  knob->SetMarkStyle(static_cast<TMarkStyle>(state.range(1)));
  knob->SetPosition(37);
  for (auto _ : state) knob->Repaint();
  state.SetLabel(std::string(kGraphics[state.range(0)]) + " " + kMarks[state.range(1)] + " " +
                 std::to_string(knob->Width()) + "x" + std::to_string(knob->Height()));
}
BENCHMARK(BM_KnobPaint)->ArgsProduct({{kgNone, kgSmall, kgMedium, kgLarge}, {msLine, msCircle, msGraphic}});

void Send(TziRKnob* knob, QEvent::Type type, QPointF p, Qt::MouseButtons held) {
  QMouseEvent e(type, p, QtWidgetOf(knob)->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  QCoreApplication::sendEvent(QtWidgetOf(knob), &e);
}

// Press at the top, then 100 moves sweeping from Min to Max round the centre, then release.
void BM_KnobDrag100Moves(benchmark::State& state) {
  ShownKnob shown;
  TziRKnob* knob = shown.knob;
  knob->SetMarkStyle(static_cast<TMarkStyle>(state.range(0)));
  for (auto _ : state) {
    Send(knob, QEvent::MouseButtonPress, {30, 0}, Qt::LeftButton);
    for (int i = 0; i < 100; ++i) {
      double angle = -2.5 + 5.0 * i / 99;
      Send(knob, QEvent::MouseMove, {30 + 25 * std::sin(angle), 30 - 25 * std::cos(angle)}, Qt::LeftButton);
    }
    Send(knob, QEvent::MouseButtonRelease, {30, 0}, Qt::NoButton);
  }
  state.SetLabel(kMarks[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_KnobDrag100Moves)->Arg(msLine)->Arg(msGraphic)->Unit(benchmark::kMicrosecond);

}  // namespace
