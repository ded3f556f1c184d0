#pragma once
// The data-aware grid: its columns are objects with their own width.
#include <memory>
#include <vector>

#include "toolkit/Grids.h"

class TDBGrid;

// One column of a data-aware grid.
class TColumn {
 public:
  int Width() const;
  void SetWidth(int width);
  int Index() const { return index_; }

 private:
  friend class TDBGridColumns;
  TColumn(TDBGrid* grid, int index) : grid_(grid), index_(index) {}
  TDBGrid* grid_;
  int index_;
};

class TDBGridColumns {
 public:
  int Count() const { return static_cast<int>(columns_.size()); }
  // Throws EInvalidGridOperation for a column the grid does not have.
  TColumn* Items(int index) const;
  TColumn* Add();

 private:
  friend class TDBGrid;
  explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
  TDBGrid* grid_;
  std::vector<std::unique_ptr<TColumn>> columns_;
};

class TDBGrid : public TCustomGrid {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TDBGrid(TComponent* owner = nullptr);
  TDBGridColumns& Columns() { return columns_; }

 private:
  TDBGridColumns columns_;
};
