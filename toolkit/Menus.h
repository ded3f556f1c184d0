#pragma once
// The main menu and its items, shown through Qt's menu bar, menus and actions.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Component.h"

class QAction;
class QFont;
class QMenu;
class QMenuBar;
class QWidget;

// Shows a menu bar or menu, and every submenu under it, in the font.
void SetMenuFont(QWidget* container, const QFont& font);

// One menu entry. An item with items of its own opens a submenu; the caption "-" makes
// a separator line, which shows no text; an ampersand marks the access key. A submenu
// takes the font of the menu or bar that shows its item.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner = nullptr);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The key that chooses the item while its window is active and the item enabled, in
  // the portable key text ("Esc", "Ctrl+S"); shown beside the caption. Empty: none.
  const std::string& ShortCut() const { return shortCut_; }
  void SetShortCut(const std::string& keys);
  bool IsLine() const { return caption_ == "-"; }
  // A check mark beside the caption.
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // Choosing the item (or Click) turns Checked over before OnClick runs.
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool autoCheck);

  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }

  // Turns Checked over when AutoCheck, then runs OnClick, as choosing the item does.
  virtual void Click();
  TNotifyEvent OnClick;

  // The Qt action that stands for the item in its menu.
  QAction* Action() const { return action_.get(); }

 private:
  friend class TMainMenu;
  void Remove(TMenuItem* item);
  // Where the items' actions are shown: the submenu, or the menu bar for the root.
  void SetContainer(QWidget* container);

  std::string caption_;
  bool enabled_ = true;
  bool checked_ = false;
  bool autoCheck_ = false;
  std::string shortCut_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  std::unique_ptr<QMenu> submenu_;  // declared first, so that the action that opens it goes first
  std::unique_ptr<QAction> action_;
  QWidget* container_ = nullptr;
  bool isRoot_ = false;  // the main menu's items: shown in the bar once attached
};

// A form's menu bar. Its Items are the bar's entries; TForm::SetMenu shows it.
class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner = nullptr);
  ~TMainMenu() override;

  TMenuItem* Items() { return &items_; }
  // Shows the items in a menu bar (called by TForm::SetMenu).
  void AttachTo(QMenuBar* bar);

 private:
  TMenuItem items_;
};
