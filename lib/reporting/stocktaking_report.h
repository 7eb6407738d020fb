// What the two stocktaking reports (the variance report and the count worksheet) share on the
// report skeleton: the lists loaded at start-up, the central-division check, and the prompt
// routines both ask in the same way (division, product line, vendor, a product code of the range).
// Their echoes are written over the label row from column 5, 73 characters wide.
#pragma once

#include <string>
#include <vector>

#include "lib/reporting/report_skeleton.h"

namespace cvx {

namespace stocktaking_files {
constexpr int kIndex = 2;  // SYSPARAM and INPRLINE at start-up, then INDEX
constexpr int kOverflow = 3;  // only to finish a shuffle of the index cut short
constexpr int kInventory = 4;
constexpr int kStock = 5;  // INSTK<dv>
constexpr int kTags = 6;   // INTAGS<dv>
constexpr int kVendorIndex = 7;  // APINDEX: its header only
constexpr int kVendors = 8;      // APVEND: opened, not read
constexpr int kProductLines = 9;  // INPRLINE during the print run
constexpr int kSortWork = 12;     // the sort work file of a sorted print
}  // namespace stocktaking_files

inline constexpr const char* kAllSelected = "><";
inline constexpr int kStocktakingLineCapacity = 400;

class StocktakingReport : public ReportProgram {
 public:
  explicit StocktakingReport(Run& r);

  // Start-up lists.
  std::vector<std::string> divisions;      // code + 29-character name, ascending
  std::vector<std::string> product_lines;  // 33-character records, ascending code
  std::string central_division = "  ";
  bool vendor_alias_on = false;
  int index_count = 0;
  int vendor_index_count = 0;

  // The selection both reports make.
  std::string division = "  ";
  std::string product_line = kAllSelected;       // during a print by line: the line printed
  std::string kept_product_line = kAllSelected;  // as entered, for the group filter
  std::string vendor = kAllSelected;
  std::string start_code, end_code;  // 12 each
  bool start_left_blank = true;
  int start_entry = 0;  // index entry the range starts from (the start code's entry less 1)

  bool one_division() const;

 protected:
  void load() override;
  // The report division: the central division (not in the table: the message, false), else the
  // block's division.
  bool start_checks() override;

  std::string central_message = "Your central division is not setup.";
  std::string code_prompt() const;  // "Enter stock code" for "B", else "Enter inventory code"

  // The first two heading lines: the company with the page number, the division with the vendor
  // selection ending at column 131.
  void print_company_and_division(const std::string& page_mask, int page_column);
  void print_ending_at_131(const std::string& text);

  void echo(const std::string& sentence);
  void clear_label_row();
  // Prompt 1 with input: the division list in the box on row 23. True when the answer named a
  // division of the list (then `division` is set and echoed).
  bool ask_listed_division();
  void echo_division();
  // Prompt 2.
  void ask_product_line();
  // The vendor prompt, its field at the column given.
  void ask_vendor(int column);

  struct CodeAnswer {
    std::string code;  // 12
    bool blank = false;
    bool found = false;
    int entry = 0;  // the found code's index entry
  };
  // The code prompts: help, the description box on row 23, product code entry for the division.
  CodeAnswer ask_code(const std::string& help, const std::string& start, int lowest_entry);
};

}  // namespace cvx
