#include "toolkit/Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "toolkit/ErrorGuard.h"

void SetMenuFont(QWidget* container, const QFont& font) {
  container->setFont(font);
  for (QAction* action : container->actions())
    if (QMenu* menu = action->menu()) SetMenuFont(menu, font);
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(std::make_unique<QAction>()) {
  // A checkable action turns itself over when chosen; Click decides the mark instead.
  QObject::connect(action_.get(), &QAction::triggered, [this] {
    action_->setChecked(checked_);
    RunHandler([this] { Click(); });
  });
}

TMenuItem::~TMenuItem() {
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  action_->setSeparator(IsLine());
  // A styled menu draws a separator's text beside its line.
  action_->setText(IsLine() ? QString() : QString::fromStdString(caption));
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  action_->setEnabled(enabled);
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  action_->setCheckable(checked_ || autoCheck_);
  action_->setChecked(checked_);
}

void TMenuItem::SetAutoCheck(bool autoCheck) {
  autoCheck_ = autoCheck;
  action_->setCheckable(checked_ || autoCheck_);
}

void TMenuItem::SetShortCut(const std::string& keys) {
  shortCut_ = keys;
  action_->setShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
}

void TMenuItem::Add(TMenuItem* item) {
  if (item->parent_) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
  if (!container_ && !isRoot_) {
    submenu_ = std::make_unique<QMenu>();
    if (parent_ && parent_->container_) submenu_->setFont(parent_->container_->font());
    action_->setMenu(submenu_.get());
    container_ = submenu_.get();
  }
  if (container_) {
    container_->addAction(item->action_.get());
    if (item->submenu_) SetMenuFont(item->submenu_.get(), container_->font());
  }
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  if (container_) container_->removeAction(item->action_.get());
}

void TMenuItem::SetContainer(QWidget* container) {
  container_ = container;
  for (TMenuItem* item : items_) container_->addAction(item->action_.get());
  SetMenuFont(container_, container_->font());
}

void TMenuItem::Click() {
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---- TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) { items_.isRoot_ = true; }

TMainMenu::~TMainMenu() = default;

void TMainMenu::AttachTo(QMenuBar* bar) { items_.SetContainer(bar); }
