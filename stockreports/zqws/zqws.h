// ZQWS, the physical stock worksheet: the count sheet of a stocktaking for one division, one entry
// per stocked item with its code, description, bin and unit, a ruled space for the count, room for
// notes and, when asked, the book (logical) count. Items of type "S" never appear. Started from the
// stocktaking menu ZQCT, it returns there (or to the viewer after a screen report).
#pragma once

#include <string>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/report_items.h"
#include "lib/reporting/stocktaking_report.h"
#include "platform/station.h"

namespace cvx {

void run_zqws(ContextBlock& cb, Station& st);

namespace zqws {

class Worksheet : public StocktakingReport {
 public:
  explicit Worksheet(Run& r);

  std::string product_type;  // "" all, "M", "P" or "S"
  std::string sort = "C";    // "C", "L" or "B"
  bool logical_count = false;
  bool no_live_entry = false;  // the index offered no code for a blank start or end

  // The record filter of the scan.
  ItemFilter filter() const;

 protected:
  void ask_prompt(int number) override;
  void print_heading_lines() override;
  void print_details() override;
  void print_totals() override;
  void after_print_job() override;
  ReportLeaving leaving() override;

 private:
  void ask_division();
  void ask_start_code();
  void ask_end_code();
  void ask_product_type();
  void ask_sort();
  void ask_logical_count();

  void print_item(const ItemRecord& it);
  void show_progress(const std::string& text);
  void print_sorted(const ScanInput& in, const ItemFilter& f, const std::string& progress);
  void enter_group(const std::string& line);
  std::string title() const;

  int progress_column_ = 21;
  struct Group {
    std::string code, description;
    bool heading_printed = false;
  } group_;
  size_t line_scan_ = 0;  // where the product-line list's forward scan goes on from
};

}  // namespace zqws
}  // namespace cvx
