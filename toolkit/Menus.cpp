/*
 * Holds a menu as a tree of items linked by plain pointers, where no parent deletes its children.
 * The setters, Add and Remove end in Changed, which climbs to the root and calls the main menu's
 * handler with false; a tree under no main menu changes silently.
 */
#include "toolkit/Menus.h"

#include <algorithm>

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Changed() {
  TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  if (root->menu_ && root->menu_->changed_) root->menu_->changed_(false);
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  Changed();
}

void TMenuItem::SetAutoCheck(bool autoCheck) {
  autoCheck_ = autoCheck;
  Changed();
}

void TMenuItem::SetShortCut(const std::string& keys) {
  shortCut_ = keys;
  Changed();
}

void TMenuItem::Add(TMenuItem* item) {
  // An item has one parent at a time; adding it again to the same one moves it to the end.
  if (item->parent_) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Click() {
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---- TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) { items_.menu_ = this; }

TMainMenu::~TMainMenu() {
  // Run from a local, so the callable stays alive even if it replaces changed_.
  auto handler = std::move(changed_);
  if (handler) handler(true);
}
