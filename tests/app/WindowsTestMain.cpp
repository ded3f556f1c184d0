// The main of the window's tests on Windows: the one application object, then the tests.
#include <gtest/gtest.h>

#include "toolkit/Forms.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  application.SetTitle("Quarnel");
  return RUN_ALL_TESTS();
}
