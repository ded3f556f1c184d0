#pragma once
// The main menu and its items, as data: the form's native peer shows them in its menu
// bar (with their access keys and shortcuts) and reports the items chosen.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Component.h"

class TMainMenu;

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

 private:
  friend class TMainMenu;
  void Remove(TMenuItem* item);
  // Tells the main menu over the item that its tree changed.
  void Changed();

  std::string caption_;
  bool enabled_ = true;
  bool checked_ = false;
  bool autoCheck_ = false;
  std::string shortCut_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  TMainMenu* menu_ = nullptr;  // for the root: the main menu it belongs to
};

// A form's menu bar. Its Items are the bar's entries; TForm::SetMenu shows it.
class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner = nullptr);
  ~TMainMenu() override;

  TMenuItem* Items() { return &items_; }
  // Told of every change of the items' tree (false) and of the menu's end (true); set by
  // the form that shows the menu.
  void SetChangeHandler(std::function<void(bool gone)> handler) { changed_ = std::move(handler); }

 private:
  friend class TMenuItem;
  std::function<void(bool gone)> changed_;
  TMenuItem items_;
};
