#pragma once
// Grids: the base with columns and rows, the drawing grid and the string grid.
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/StdCtrls.h"

// A grid operation on a column or row that the grid does not have.
class EInvalidGridOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Columns and rows of cells, each column with its own width.
class TCustomGrid : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TCustomGrid(TComponent* owner = nullptr);

  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  void SetColCount(int count);
  int RowCount() const;
  void SetRowCount(int count);
  int DefaultColWidth() const { return defaultColWidth_; }
  // Sets the width of every column.
  void SetDefaultColWidth(int width);
  // A column's width; DefaultColWidth for a column the grid does not have.
  int ColWidths(int index) const;
  // Throws EInvalidGridOperation for a column the grid does not have.
  void SetColWidths(int index, int width);

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  tk::TGridPeer& GridPeer() const { return PeerAs<tk::TGridPeer>(); }

 private:
  std::vector<int> colWidths_;
  int defaultColWidth_ = 64;
};

// A grid whose cells the program draws; it publishes its columns.
class TDrawGrid : public TCustomGrid {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TDrawGrid(TComponent* owner = nullptr) : TCustomGrid(owner) {}
};

// A drawing grid holding a text per cell.
class TStringGrid : public TDrawGrid {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TStringGrid(TComponent* owner = nullptr) : TDrawGrid(owner) {}
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
};
