// ZQVR, the stocktaking variance report: for one division, each stock record of its stocktaking
// file with the counted and the book quantity, the average cost, the variance in units and in
// cost and the value of the counted stock, optionally with its count tags; subtotals by product
// line and grand totals. Started from the stocktaking menu ZQCT, it returns there (or to the
// viewer after a screen report).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "formats/stocktake.h"
#include "lib/base/context_block.h"
#include "lib/data/stocktaking.h"
#include "lib/reporting/report_items.h"
#include "lib/reporting/stocktaking_report.h"
#include "platform/station.h"

namespace cvx {

void run_zqvr(ContextBlock& cb, Station& st);

namespace zqvr {

// The print columns C1 .. C11.
inline constexpr int kColumns[11] = {1, 14, 50, 57, 64, 69, 80, 89, 100, 109, 121};
inline constexpr int C(int k) { return kColumns[k - 1]; }

struct StockFigures {
  bool not_on_file = true;
  float computer = 0;  // the book quantity, to four places
  float physical = 0;
  float variance_units = 0;
  double average = 0;
  double per = 1;
  double stock_value = 0;
  double variance_cost = 0;  // not divided by per
};
// item: null when the stock record's item is not on file.
StockFigures ComputeStockFigures(const StocktakeRecord& s, const ItemRecord* item);

struct Totals {
  double stock_value = 0;
  double variance_units = 0;
  double variance_cost = 0;
};

class VarianceReport : public StocktakingReport {
 public:
  explicit VarianceReport(Run& r);

  std::string sort;  // "", "P", "B" or "T"
  bool detailed = false;
  std::string start_tag, end_tag;
  double threshold = 0;  // 0: none
  bool threshold_is_value = false;
  std::string threshold_text;
  StocktakingFileCheck stocktake;
  std::string checked_division;  // the division the stocktaking-file check last ran for

  Totals report_totals, line_totals;

 protected:
  void ask_prompt(int number) override;
  void reset_totals() override;
  void print_heading_lines() override;
  void print_details() override;
  void print_totals() override;
  void after_print_job() override;
  ReportLeaving leaving() override;

 private:
  struct Found {
    bool on_file = false;
    ItemRecord item;
  };
  struct Pass {
    std::string code, description;
  };

  void ask_division();
  void check_stocktaking_file(bool chosen_from_list);
  void ask_start_code();
  void ask_end_code();
  void ask_sort();
  void ask_detailed();
  void ask_tag(int number);
  void ask_variance();
  std::string passing_key() const;
  std::string stock_code_of(int stock_record);

  Found find_item(const StocktakeRecord& s);
  bool record_passes(const StocktakeRecord& s, const Found& f, const StockFigures& x) const;
  void print_record(const StocktakeRecord& s, const Found& f, const StockFigures& x);
  void print_cancel_line();
  void print_figure_columns(const Totals& t);
  std::unique_ptr<SortRuns> bin_order(int32_t stock_records);
  std::vector<Pass> line_passes();

  // Print run state.
  int32_t stock_records_ = 0;
  int32_t tag_records_ = 0;
  int32_t inventory_records_ = 0;
  bool by_line_ = false;
  Pass current_line_;
  bool line_heading_printed_ = false;
  bool separator_before_ = false;  // the line before is an empty separator or a heading's end
  const StocktakeRecord* tags_of_ = nullptr;  // inside an item's tag lines: its code and description
  std::string tags_description_;
};

}  // namespace zqvr
}  // namespace cvx
