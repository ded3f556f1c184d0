// Errors raised by a control's mouse and click handlers end in the standard error box
// and never cross Qt's event loop.
#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Collects the error boxes instead of showing them, for as long as it lives. The hook holds this
// object's address, so the destructor has to remove it, and a copy would not receive the boxes.
struct ErrorBoxes {
  std::vector<TDialogInfo> Shown;
  ErrorBoxes() {
    SetDialogHook([this](const TDialogInfo& info) {
      Shown.push_back(info);
      return mrOk;
    });
  }
  ~ErrorBoxes() { SetDialogHook(nullptr); }
};

TEST(ControlHandlers, AnErrorInAMouseOrClickHandlerIsShownInTheErrorBox) {
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  auto* control = new TCustomControl(&form);
  control->SetBounds(10, 10, 80, 40);
  control->SetParent(&form);
  form.ShowForm();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(&form)));

  ErrorBoxes boxes;
  control->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw std::runtime_error("down failed"); };
  control->OnClick = [](TObject*) { throw std::runtime_error("click failed"); };
  // One simulated click is a press and a release, so both handlers throw. The second box proves
  // that the error from the press did not keep the click from being handled.
  QTest::mouseClick(QtWidgetOf(control), Qt::LeftButton, {}, QPoint(5, 5));

  ASSERT_EQ(boxes.Shown.size(), 2u);
  EXPECT_EQ(boxes.Shown[0].Message, "down failed.");
  EXPECT_EQ(boxes.Shown[0].Kind, TMsgDlgType::mtError);
  EXPECT_EQ(boxes.Shown[1].Message, "click failed.");
}

}  // namespace
