#pragma once
// The main window under test: a fresh registry store in a temporary XDG_CONFIG_HOME, the
// dialogs answered through the toolkit's hook, and the window driven through Qt's input
// simulation as a user drives it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/CurrentFolder.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "toolkit/Dialogs.h"
#include "toolkit/qt/QtPeer.h"

namespace window_test {

using testing_support::ScopedEnv;

class WindowTest : public testing::Test {
 protected:
  WindowTest() : config_("XDG_CONFIG_HOME", config.Path()), startFolder_(platform::CurrentFolder()) {
    SetDialogHook([this](const TDialogInfo& info) {
      dialogs.push_back(info);
      return answer ? answer(info) : mrOk;
    });
  }
  ~WindowTest() override {
    window.reset();
    SetDialogHook(nullptr);
    platform::SetCurrentFolder(startFolder_);
  }

  // Creates the window (FormCreate runs) and shows it.
  TQuarnelForm& Start() {
    window = std::make_unique<TQuarnelForm>();
    window->ShowForm();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(window.get())));
    return *window;
  }
  // Closes the window through File > Exit and destroys it.
  void Exit() {
    ChooseMenu({"&File", "E&xit"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Showing(); }, 5000));
    window.reset();
  }
  void Restart() {
    Exit();
    Start();
  }

  // Types the folders into the folder list, one a line, in place of what it held.
  void SetFolders(const std::vector<std::string>& folders) {
    QWidget* memo = QtFaceOf(window->DirPath);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    for (const std::string& folder : folders) {
      QTest::keyClicks(memo, QString::fromStdString(folder));
      QTest::keyClick(memo, Qt::Key_Return);
    }
  }

  // Clicks through the menu bar: the bar's entry, then the items of the submenus.
  void ChooseMenu(const std::vector<std::string>& captions) {
    QWidget* container = QtMenuBarOf(window.get());
    for (const std::string& caption : captions) {
      QAction* action = FindAction(container, caption);
      ASSERT_NE(action, nullptr) << caption;
      QRect place = container == QtMenuBarOf(window.get()) ? QtMenuBarOf(window.get())->actionGeometry(action)
                                                           : static_cast<QMenu*>(container)->actionGeometry(action);
      QTest::mouseClick(container, Qt::LeftButton, {}, place.center());
      if (!action->menu()) return;
      QMenu* menu = action->menu();
      ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << caption;
      container = menu;
    }
  }

  // Replaces a field's text by typing, as a user selects all and types over it.
  static void Type(TEdit* edit, const std::string& text) {
    QWidget* widget = QtFaceOf(edit);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    if (text.empty()) QTest::keyClick(widget, Qt::Key_Delete);
    for (QChar c : QString::fromStdString(text)) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(widget, c.toLatin1());
      } else {  // keys without an ASCII name arrive as their text
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
  static void Click(TWidgetControl* control) {
    QTest::mouseClick(QtFaceOf(control), Qt::LeftButton, {}, QtFaceOf(control)->rect().center());
  }

  testing_support::TempFolder config;
  std::unique_ptr<TQuarnelForm> window;
  std::vector<TDialogInfo> dialogs;
  std::function<int(const TDialogInfo&)> answer;

 private:
  static QAction* FindAction(QWidget* container, const std::string& caption) {
    for (QAction* a : container->actions())
      if (a->text().toStdString() == caption) return a;
    return nullptr;
  }

  ScopedEnv config_;
  std::string startFolder_;
};

}  // namespace window_test
