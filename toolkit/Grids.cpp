/*
 * Keeps a grid's column widths on the control's side and leaves the row count and cell texts to
 * the native peer. The length of colWidths_ is the column count, so a change to either is made in
 * the vector first and then passed to the peer. Row and cell reads go straight to the peer, with
 * no copy here to keep in step.
 */
#include "toolkit/Grids.h"

#include <algorithm>

TCustomGrid::TCustomGrid(TComponent* owner) : TWidgetControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
  SetColCount(5);
  SetRowCount(5);
}

std::unique_ptr<tk::TControlPeer> TCustomGrid::CreatePeer() { return tk::backend::CreateGridPeer(*this); }

void TCustomGrid::SetColCount(int count) {
  count = std::max(0, count);
  // Columns that stay keep their widths and new ones get the default: going from 5 to 3 and back
  // to 5 brings columns 3 and 4 back at defaultColWidth_.
  colWidths_.resize(static_cast<std::size_t>(count), defaultColWidth_);
  GridPeer().SetColCount(count);
  for (int i = 0; i < count; ++i) GridPeer().SetColWidth(i, colWidths_[static_cast<std::size_t>(i)]);
}

int TCustomGrid::RowCount() const { return GridPeer().RowCount(); }
void TCustomGrid::SetRowCount(int count) { GridPeer().SetRowCount(std::max(0, count)); }

void TCustomGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = width;
  for (int i = 0; i < ColCount(); ++i) SetColWidths(i, width);
}

int TCustomGrid::ColWidths(int index) const {
  if (index < 0 || index >= ColCount()) return defaultColWidth_;
  return colWidths_[static_cast<std::size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int width) {
  // Comes first because operator[] below does no check; a throw leaves vector and peer unchanged.
  if (index < 0 || index >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
  colWidths_[static_cast<std::size_t>(index)] = width;
  GridPeer().SetColWidth(index, width);
}

std::string TStringGrid::Cells(int col, int row) const { return GridPeer().Cell(col, row); }

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
    throw EInvalidGridOperation("Grid index out of range");
  GridPeer().SetCell(col, row, text);
}

// ---- published properties

const TMetaClass& TCustomGrid::StaticMetaClass() {
  static const TMetaClass meta("TCustomGrid", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TDrawGrid::StaticMetaClass() {
  static const TMetaClass meta("TDrawGrid", &TCustomGrid::StaticMetaClass());
  return meta;
}

const TMetaClass& TStringGrid::StaticMetaClass() {
  static const TMetaClass meta("TStringGrid", &TDrawGrid::StaticMetaClass());
  return meta;
}
