// ZQPM, the special promotions price list: the items whose chosen price lies in a band, grouped by
// product line and vendor or by vendor and product line, on 80 columns. Started from the reports
// menu; back to it, or to the screen-report viewer after a report to the screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/report_items.h"
#include "lib/reporting/report_skeleton.h"
#include "platform/station.h"

namespace cvx {

void run_zqpm(ContextBlock& cb, Station& st);

namespace zqpm {

// File numbers; SYSPARAM and INPRLINE are read at start-up and closed.
constexpr int kParameterFile = 1;
constexpr int kIndexFile = 2;
constexpr int kOverflowFile = 3;  // only to finish a shuffle of the index cut short
constexpr int kInventoryFile = 4;
constexpr int kVendorFile = 5;
constexpr int kVendorIndexFile = 6;
constexpr int kProductLineFile = 7;
constexpr int kSortWorkFile = 8;  // only when more keys pass than the array holds

constexpr int kKeyCapacity = 5000;
constexpr int kKeyLength = 25;
constexpr int kKeyCompared = 23;

enum class PriceField { List, Level1, Level2, Level3, Level4 };

struct Selection {
  std::string division = "  ";       // blank: all
  std::string product_line = "   ";  // blank: all
  std::string material_code = std::string(12, ' ');
  std::string vendor = std::string(6, ' ');
  PriceField price = PriceField::List;
  std::string price_heading = "   List";
  double starting_price = 0;  // 0: open
  double ending_price = 0;
  std::string sort = "P";  // "P" line then vendor, "V" vendor then line
};

// The band: from 90 % of the starting price to 110 % of the ending price, with single-precision
// factors, each rounded to cents; a price of 0 leaves its side open.
struct PriceBand {
  double low = 0, high = 0;
};
PriceBand BandOf(const Selection& sel);
double ChosenPrice(const ItemRecord& item, PriceField f);
// The filter after the index entry's own test.
bool PromotionPasses(const Selection& sel, const PriceBand& band, const ItemRecord& item);
// The 25-byte sort key: line, vendor (or vendor, line), code, division, the INVENTOR record.
std::string SortKey(const ItemRecord& item, int16_t record, const std::string& sort);

class Promotions : public ReportProgram {
 public:
  explicit Promotions(Run& r);

  Selection sel;
  std::vector<std::string> divisions;      // code, "[", 29-character name, "]"
  std::vector<std::string> product_lines;  // code, "[", 30-character description, "]"
  int vendor_count = 0;                    // APVEND's second header count
  int vendor_index_count = 0;
  std::string central_division = "  ";
  bool alias_switch_on = false;
  int index_count = 0;

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void select_printer() override;
  void print_heading_lines() override;
  void print_details() override;

 private:
  void echo(const std::string& sentence);
  void end_prompt();
  std::optional<std::string> enter_listed(const std::vector<std::string>& list, int width, int rest_column);
  void ask_division();
  void ask_product_line();
  void ask_material_code();
  void ask_vendor();
  void ask_price_level();
  double ask_price(const std::string& help, const std::string& start);
  void ask_starting_price();
  void ask_ending_price();
  void ask_sort();
  std::string ask_letter(const std::string& start);

  bool read_keys(std::vector<std::string>& keys, std::unique_ptr<SortRuns>& runs);
  void print_list(const std::function<bool(std::string*)>& next_key);
  void line_step();
  void group_heading(bool product_line, const ItemRecord& item);
  std::string vendor_heading(const std::string& vendor);

  std::string low_text, high_text, heading_date;
};

}  // namespace zqpm
}  // namespace cvx
