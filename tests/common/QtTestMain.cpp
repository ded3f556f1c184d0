// The main of the test programs that drive Qt widgets: one application object for the
// whole run, made before the first test and destroyed after the last, while Qt's own
// statics still live.
#include <gtest/gtest.h>

#include <QByteArray>

#include "toolkit/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
