#pragma once
// The three controls at fixed sizes and properties, each alone on a form, for the
// comparison of the backends' pixels: the plain build (Qt) writes what its windows show
// beside its programs (ControlPixels_test.cpp), the Windows build (Win32 under wine) reads
// it and compares its own windows' pixels (ControlPixels_windows_test.cpp), outside the
// areas where the system draws text.
#include <functional>
#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "components/ziRPanelGrad.h"
#include "components/ziRRangeBar.h"
#include "tests/common/Ppm.h"
#include "toolkit/Forms.h"

namespace control_scenes {

struct Scene {
  std::string Name;
  int Width, Height;
  TRect Text;  // left out of the comparison (empty: no text)
  std::function<TCustomControl*(TForm* form)> Make;
};

template <class T>
T* On(TForm* form, int w, int h) {
  auto* control = new T(form);
  control->SetParent(form);
  control->SetBounds(8, 8, w, h);
  return control;
}

inline std::vector<Scene> Scenes() {
  return {
      {"panelgrad_elliptic",
       160,
       90,
       {},
       [](TForm* form) {
         auto* p = On<TziRPanelGrad>(form, 160, 90);
         p->SetCaption("");
         p->SetGradientStyle(gsElliptic);
         p->SetBeginColor(clNavy);
         p->SetEndColor(clAqua);
         p->SetBorderLines(blAll);
         p->SetBorderColor(clRed);
         return p;
       }},
      {"panelgrad_horizontal_caption",
       200,
       60,
       {40, 10, 160, 50},
       [](TForm* form) {
         auto* p = On<TziRPanelGrad>(form, 200, 60);
         p->SetCaption("Quarnel");
         p->SetGradientStyle(gsHorizontal);
         p->SetBeginColor(RGB(250, 240, 200));
         p->SetEndColor(RGB(40, 90, 160));
         p->SetBevelInner(bvLowered);
         p->SetBorderLines(blHorizontal);
         return p;
       }},
      {"knob_drawn",
       80,
       80,
       {},
       [](TForm* form) {
         auto* k = On<TziRKnob>(form, 80, 80);
         k->SetKnobGraphic(kgNone);
         k->SetMarkStyle(msLine);
         k->SetFaceColor(clSilver);
         k->SetTickColor(clMaroon);
         k->SetColor(clBtnFace);
         k->SetPosition(30);
         return k;
       }},
      {"knob_large",
       100,
       100,
       {},
       [](TForm* form) {
         auto* k = On<TziRKnob>(form, 100, 100);
         k->SetKnobGraphic(kgLarge);
         k->SetMarkStyle(msCircle);
         k->SetColor(clWhite);
         k->SetPosition(70);
         return k;
       }},
      {"rangebar_horizontal",
       240,
       40,
       {},
       [](TForm* form) {
         auto* r = On<TziRRangeBar>(form, 240, 40);
         r->SetLayoutStyle(etHorizontal);
         r->SetTickMarksStyle(tmInside);
         r->SetMin(0);
         r->SetMax(100);
         r->SetThumbAPosition(20);
         r->SetThumbBPosition(70);
         r->SetRangeColor(clLime);
         return r;
       }},
      {"rangebar_vertical",
       40,
       200,
       {},
       [](TForm* form) {
         auto* r = On<TziRRangeBar>(form, 40, 200);
         r->SetLayoutStyle(etVertical);  // turns the bar: its width and height change places
         r->SetBounds(8, 8, 40, 200);
         r->SetTickMarksStyle(tmOutside);
         r->SetMin(-50);
         r->SetMax(50);
         r->SetThumbAPosition(-20);
         r->SetThumbBPosition(35);
         return r;
       }},
  };
}

inline bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

using testing_support::ReadPpm;
using testing_support::WritePpm;

inline std::string ReferenceName(const std::string& scene) { return "control_" + scene + "_qt.ppm"; }

}  // namespace control_scenes
