// The entry screen of stock transactions: the movement-type window, the grid of up to 400 lines
// with its fields, checks and paging, the item's figures under the grid, and the save.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "lib/screen/serial_grid.h"
#include "transactions/zqtx/line_serials.h"
#include "transactions/zqtx/posting.h"

namespace cvx {

class Run;

namespace zqtx {

constexpr int kMaxLines = 400;
constexpr int kGridRows = 14;

// The page that shows line n + 1 (pages overlap by one line: page p shows lines 13(p-1)+1 to
// 13(p-1)+14), so that the line after the last can always be reached.
int PageCount(int line_count);
// The first line page p shows.
inline int FirstLineOfPage(int page) { return 13 * (page - 1) + 1; }

// A quantity as the grid and the status box show it, in 7 characters.
std::string QuantityText(double v);
// A price or an extension in 10 characters; 0 shows blanks.
std::string AmountText(double v);

class Entry {
 public:
  explicit Entry(Run& r);

  // Start-up values.
  std::string code_prompt;
  std::vector<std::string> divisions;  // the sorted distinct divisions: code and name, 31 characters
  std::string sales_year_codes = "000000";
  std::array<bool, 3> years_set_up{};  // which fiscal years SYSPARAM sets up
  int index_count = 0;
  LineJournal* journal = nullptr;      // this station's line file
  // Serial and lot grids (the header's switch on a grid site).
  bool serial_on = false;
  int grid_rows = 1, grid_columns = 1;
  int grid_option = 16;  // the cells' width
  int serial_file = 11;
  SerialWork work;

  void draw_screen();
  // The window of movement types and one transaction after another, until the window is left.
  void movement_cycle();

 private:
  // One transaction of the chosen type; returns when it was saved, declined or had no lines.
  void enter_lines();
  // Edits field f of the current line; returns the exit key ("" for Enter).
  std::string edit_field(int f);
  std::string enter_product_code();
  void enter_quantity();
  // The line's grid; true when it gave a quantity that passes the checks.
  bool quantity_from_grid();
  // The message for a quantity the line may not take ("" when it is fine); false: refused.
  bool quantity_passes(float q, std::string* message) const;
  void enter_unit();
  void enter_target_division();
  void enter_price();

  // Position.
  int row_of(int line) const { return line - FirstLineOfPage(page_) + 1; }
  void go_to_line(int line);
  void show_page();
  void draw_row(int row, const TransactionLine& l);
  void take_line_from_table();

  // The item of the current line.
  void read_item(int16_t record);
  void show_item_figures();
  void clear_item_figures();
  double default_price() const;
  double line_price_of(double item_price) const;
  double layer_cost(double q) const;
  bool in_item_unit() const;
  double per() const;
  double on_hand() const;
  void refuse(const std::string& message);
  void help(int f);
  void clear_row(int row);

  Run& r_;
  int type_ = 0;
  bool price_enterable_ = false;
  std::vector<TransactionLine> table_;  // table_[k] is line k; table_[0] unused
  int count_ = 0;
  int line_ = 1, page_ = 1, pages_ = 1;
  TransactionLine cur_;
  std::string target_division_;  // the last division chosen for a transfer
  ItemRecord item_;
  bool have_item_ = false;
  GridCells grid_labels_;
  double q1_ = 0, q2_ = 0, c1_ = 0, c2_ = 0;
};

}  // namespace zqtx
}  // namespace cvx
