/*
 * Links components into a tree of owners: each one enters its owner's list when constructed, and
 * when destroyed deletes what it owns, then leaves that list.
 */
#include "toolkit/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set before the loop, so the destructors of owned components can already see it.
  state_ |= csDestroying;
  // Owned components go first, last inserted first; each removes itself from the list.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* c) { components_.push_back(c); }

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}

const TMetaClass& TComponent::StaticMetaClass() {
  static const TMetaClass meta("TComponent", nullptr);
  return meta;
}
