/*
 * Keeps a list of column objects in step with the grid's column count; a column stores no width
 * but reads and sets the grid's by its index.
 */
#include "toolkit/DBGrids.h"

int TColumn::Width() const { return grid_->ColWidths(index_); }
void TColumn::SetWidth(int width) { grid_->SetColWidths(index_, width); }

TColumn* TDBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidGridOperation("List index out of bounds");
  return columns_[static_cast<std::size_t>(index)].get();
}

TColumn* TDBGridColumns::Add() {
  // Count() is read before the push, so the first column gets index 0.
  columns_.push_back(std::unique_ptr<TColumn>(new TColumn(grid_, Count())));
  grid_->SetColCount(Count());
  return columns_.back().get();
}

TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner), columns_(this) { SetColCount(0); }

// ---- published properties

const TMetaClass& TDBGrid::StaticMetaClass() {
  static const TMetaClass meta("TDBGrid", &TCustomGrid::StaticMetaClass());
  return meta;
}
