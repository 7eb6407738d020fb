// ZQOV, the stock overview: for a range of product codes in every division, one line of 255
// columns per item with its stock position, costs and prices. Started from MENU, back to MENU.
#pragma once

#include <string>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/report_skeleton.h"
#include "platform/station.h"

namespace cvx {

void run_zqov(ContextBlock& cb, Station& st);

namespace zqov {

constexpr int kIndexFile = 2;
constexpr int kInventoryFile = 3;
constexpr int kOverflowFile = 4;  // only to finish a shuffle of the index cut short

constexpr int kLineWidth = 255;

// The two column-heading lines as stored, each 255 bytes; line 1 holds letters with bit 7 set.
const std::string& HeadingLine1();
const std::string& HeadingLine2();

// The item line, 255 columns at most, without its line end.
std::string ItemLine(const ItemRecord& item);

// What the prompts select.
struct Selection {
  std::string start_code = std::string(12, ' ');
  std::string end_code = std::string(12, ' ');
  int start_entry = 1;               // the index entry prompt 2 is bounded by
  std::string product_line = "???";  // "?" stands for any one character
  bool below_minimum_only = false;
  bool back_orders_only = false;
};

// The filter after the index entry's own test: code range, the two options, the product line.
bool OverviewPasses(const Selection& sel, const ItemRecord& item);

class StockOverview : public ReportProgram {
 public:
  explicit StockOverview(Run& r);

  Selection sel;
  bool alias_switch_on = false;
  int index_count = 0;

 protected:
  void load() override;
  void ask_prompt(int number) override;
  void show_prompt_label() override {}  // each prompt shows its own
  void select_printer() override;
  void print_heading_lines() override;
  void print_details() override;
  ReportLeaving leaving() override;

 private:
  void show_label(bool question_mark);
  void ask_start_code();
  void ask_end_code();
  void ask_product_line();
  bool ask_yes_no();
  struct CodeAnswer {
    std::string code;  // 12
    bool found = false;
    int16_t pointer = 0;
    int entry = 0;
  };
  CodeAnswer enter_code(const std::string& help, int lowest_entry);
  std::string company;
  std::string heading_date;
};

}  // namespace zqov
}  // namespace cvx
