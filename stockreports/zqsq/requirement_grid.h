// The grid of one item in the serial requirement report: its row labels (lots) and column labels,
// which cells the item's movements touch, the committed quantity of each cell per order and in
// total, the cell width, and how a grid is laid out in print lines of k cells.
#pragma once

#include <string>
#include <vector>

namespace cvx::zqsq {

inline bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
inline std::string TrimEnd(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
inline std::string Trim(const std::string& s) { return IsBlank(s) ? std::string() : TrimEnd(s.substr(s.find_first_not_of(' '))); }

inline constexpr int kLineHeadWidth = 26;
inline constexpr int kLabelsColumn = 27;
inline constexpr const char* kTotalHead = "        Total Committed:  ";

// What a grid's lines are printed on: the labels line at column 27 and the values line after its
// line head (both trimmed); the printer counts the lines and breaks the page.
class GridSink {
 public:
  virtual ~GridSink() = default;
  virtual void labels_line(const std::string& labels) = 0;
  virtual void values_line(const std::string& head_and_values) = 0;
};

// A quantity as the report shows it: its decimal text, a minus kept.
std::string QuantityText(float quantity);
std::string SumText(double sum);

class RequirementGrid {
 public:
  // The cell of the labels, adding a row and a column as needed; the cell is then one the item's
  // movements touch. The width grows to the trimmed labels.
  void touch(const std::string& lot_label, const std::string& column_label);
  // The cell (row * columns + column, from 0) whose labels, without trailing blanks, are these; -1
  // when either is not in the grid. Valid once every cell is touched.
  int cell_of(const std::string& lot_label, const std::string& column_label) const;
  void widen(int length);
  void widen_to(const std::string& text) { widen(static_cast<int>(text.size())); }

  int rows() const { return static_cast<int>(row_labels_.size()); }
  int columns() const { return static_cast<int>(column_labels_.size()); }
  int width() const { return width_; }

  // One order's cells: each cell's sum, as filled; the others stay as the grid holds them.
  void set_cell(int cell, const std::string& text);
  // Every data cell as the given text (the totals), row-major.
  void set_all(const std::vector<std::string>& texts);
  int cell_count() const { return rows() * columns(); }

  // Lays the grid out in lines of k = 110 / (w + 2) cells: one column gives a cell per row with
  // its row label, several columns a cell per row and column with the column label; a cell with
  // both labels blank is left out. The labels line goes before a values line when there are
  // several rows, or the first time for the item. The line head is 26 blanks after the first line.
  // Every data cell is "0" afterwards.
  void emit(std::string& line_head, bool& first_labels, GridSink& out);

 private:
  std::vector<std::string> row_labels_, column_labels_;
  std::vector<std::vector<std::string>> cells_;  // [row][column]; "" for a cell no movement touches
  int width_ = 0;
};

}  // namespace cvx::zqsq
