/*
 * Collects label pairs into a grid of text cells and prints it as lines of labels and values. A
 * caller first touches the label pairs, which settles rows, columns and width, then fills cells by
 * number and emits. Emitting puts every cell back to "0", so the same grid can serve one order
 * after another. Cell numbers depend on the column count, so a number taken before a new column
 * was added may point to another cell.
 */
#include "stockreports/zqsq/requirement_grid.h"

#include <algorithm>

#include "lib/common.h"

namespace cvx::zqsq {

namespace {

constexpr int kNumberWidth = 40;

// The first match wins. touch compares whole labels, so two that differ only in trailing blanks
// become two rows, and cell_of then finds the earlier one.
int find(const std::vector<std::string>& labels, const std::string& label, bool trimmed) {
  const std::string want = trimmed ? TrimEnd(label) : label;
  for (size_t i = 0; i < labels.size(); ++i)
    if ((trimmed ? TrimEnd(labels[i]) : labels[i]) == want) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The text carries no blank for the sign, and a minus stays: a negative commitment shows as one.
std::string QuantityText(float quantity) { return SingleToText4(RoundSingleTo4(quantity), kNumberWidth); }
std::string SumText(double sum) { return DoubleToText5(sum, kNumberWidth); }

void RequirementGrid::touch(const std::string& lot_label, const std::string& column_label) {
  int row = find(row_labels_, lot_label, false);
  if (row < 0) {
    row = rows();
    row_labels_.push_back(lot_label);
    cells_.emplace_back(static_cast<size_t>(columns()));
  }
  int column = find(column_labels_, column_label, false);
  if (column < 0) {
    column = columns();
    column_labels_.push_back(column_label);
    // Each existing row gets the new column too, which keeps the grid rectangular, as set_cell
    // needs.
    for (auto& cells : cells_) cells.emplace_back();
  }
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = "0";
  widen_to(Trim(lot_label));
  widen_to(Trim(column_label));
}

int RequirementGrid::cell_of(const std::string& lot_label, const std::string& column_label) const {
  const int row = find(row_labels_, lot_label, true);
  const int column = find(column_labels_, column_label, true);
  if (row < 0 || column < 0) return -1;
  return row * columns() + column;
}

void RequirementGrid::widen(int length) { width_ = std::max(width_, length); }

void RequirementGrid::set_cell(int cell, const std::string& text) {
  const int c = columns();
  // Without columns the division below would be by zero. With 3 columns, cell 5 lands in row 1,
  // column 2.
  if (cell < 0 || c == 0 || cell >= cell_count()) return;
  cells_[static_cast<size_t>(cell / c)][static_cast<size_t>(cell % c)] = text;
}

void RequirementGrid::set_all(const std::vector<std::string>& texts) {
  for (int cell = 0; cell < cell_count() && cell < static_cast<int>(texts.size()); ++cell)
    set_cell(cell, texts[static_cast<size_t>(cell)]);
}

void RequirementGrid::emit(std::string& line_head, bool& first_labels, GridSink& out) {
  const int w = width_;
  // A width above 108 makes the division 0, a count that on_line never equals, so the lines would
  // not break; hence at least 1.
  const int per_line = std::max(1, 110 / (w + 2));
  std::string labels, values;
  int on_line = 0;
  auto print_lines = [&] {
    if (rows() > 1 || first_labels) {
      out.labels_line(Trim(labels));
      first_labels = false;
    }
    out.values_line(line_head + Trim(values));
    // This overwrites the caller's head, so the caller sets it again before the next order.
    line_head = std::string(kLineHeadWidth, ' ');
    labels.clear();
    values.clear();
    on_line = 0;
  };
  const bool one_column = columns() == 1;
  for (size_t r = 0; r < row_labels_.size(); ++r) {
    for (size_t c = 0; c < column_labels_.size(); ++c) {
      if (IsBlank(row_labels_[r]) && IsBlank(column_labels_[c])) continue;
      const std::string& label = one_column ? row_labels_[r] : column_labels_[c];
      labels += PadRight(label, w) + " ";
      values += RightJustify(cells_[r][c], w) + " ";
      if (++on_line == per_line) print_lines();
    }
  }
  if (on_line > 0) print_lines();
  for (auto& cells : cells_) std::fill(cells.begin(), cells.end(), std::string("0"));
}

}  // namespace cvx::zqsq
