#pragma once
// The gallery tests' look-up of controls by kind in the gallery's window.
#include <vector>

#include "toolkit/Controls.h"

namespace gallery_test {

// The controls of a kind on a container and everything inside it, in the order they were parented.
template <class T>
void Collect(TWinControl* container, std::vector<T*>& found) {
  for (TControl* c : container->Controls()) {
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c)) Collect(w, found);
  }
}
template <class T>
std::vector<T*> ControlsOn(TWinControl* container) {
  std::vector<T*> found;
  Collect(container, found);
  return found;
}

}  // namespace gallery_test
