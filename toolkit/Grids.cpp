#include "toolkit/Grids.h"

#include <QHeaderView>
#include <QTableWidget>

TCustomGrid::TCustomGrid(TComponent* owner) : TWidgetControl(owner), table_(new QTableWidget(this)) {
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(24);
  table_->horizontalHeader()->setMinimumSectionSize(0);
  SetColor(clWindow);
  SetFace(table_);
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
  SetColCount(5);
  SetRowCount(5);
}

void TCustomGrid::SetColCount(int count) {
  count = std::max(0, count);
  colWidths_.resize(static_cast<std::size_t>(count), defaultColWidth_);
  table_->setColumnCount(count);
  for (int i = 0; i < count; ++i) table_->setColumnWidth(i, colWidths_[static_cast<std::size_t>(i)]);
}

int TCustomGrid::RowCount() const { return table_->rowCount(); }
void TCustomGrid::SetRowCount(int count) { table_->setRowCount(std::max(0, count)); }

void TCustomGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = width;
  for (int i = 0; i < ColCount(); ++i) SetColWidths(i, width);
}

int TCustomGrid::ColWidths(int index) const {
  if (index < 0 || index >= ColCount()) return defaultColWidth_;
  return colWidths_[static_cast<std::size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int width) {
  if (index < 0 || index >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
  colWidths_[static_cast<std::size_t>(index)] = width;
  table_->setColumnWidth(index, width);
}

std::string TStringGrid::Cells(int col, int row) const {
  const QTableWidgetItem* item = Table()->item(row, col);
  return item ? item->text().toStdString() : std::string();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
    throw EInvalidGridOperation("Grid index out of range");
  Table()->setItem(row, col, new QTableWidgetItem(QString::fromStdString(text)));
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
