#pragma once
// The Qt backend's peers as Qt sees them: the widgets that show the controls, for the
// tests that drive them with Qt's input simulation.
#include <QAction>
#include <QMenuBar>
#include <QWidget>

#include <memory>

class TControl;
class TForm;
class TMenuItem;

// The widget placed in the parent's widget for the control (the one that takes its mouse
// events and paints a painted control); made when missing.
QWidget* QtWidgetOf(TControl* control);
// The Qt control that shows a system control (the QLineEdit of an edit, the QPushButton
// of a button, ...), or QtWidgetOf where the control is shown by its own widget.
QWidget* QtFaceOf(TControl* control);
// The form's menu bar; nullptr without a menu.
QMenuBar* QtMenuBarOf(TForm* form);
// The action that stands for a menu item in its form's menu bar; nullptr while the item
// is in no form's menu.
QAction* QtActionOf(const TMenuItem* item);
template <class T>
QWidget* QtWidgetOf(const std::unique_ptr<T>& control) {
  return QtWidgetOf(control.get());
}
template <class T>
QMenuBar* QtMenuBarOf(const std::unique_ptr<T>& form) {
  return QtMenuBarOf(form.get());
}
