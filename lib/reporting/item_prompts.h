// The item selection questions that the inventory reports and the labels share: division,
// product line, vendor, start and end code, product type and sort order, each with its help, its
// echo sentence and its own default, on the report skeleton. A program derives from
// ItemPromptsProgram, hands it its selection (which may carry more of its own) and its wording,
// and calls ask_division() ... ask_sort() from its ask_prompt().
//
// Files while the questions are asked: 2 SYSPARAM and INPRLINE at start-up, then INDEX; 3 INOVER
// only to finish a shuffle of the index cut short; 4 INVENTOR.
#pragma once

#include <string>
#include <vector>

#include "lib/reporting/report_skeleton.h"
#include "lib/screen/code_entry.h"

namespace cvx {

namespace item_prompts {
constexpr int kIndexFile = 2;
constexpr int kOverflowFile = 3;
constexpr int kInventoryFile = 4;
constexpr int kProductLineCapacity = 300;
constexpr const char* kAll = "><";
}  // namespace item_prompts

// What the questions select (texts blank-padded).
struct ItemSelection {
  std::string division;                 // 2, or "><" for all
  std::string product_line;             // 3, "><", a code or a "?" pattern; empty until asked
  std::string kept_product_line;        // the same, for the group filter
  std::string vendor = "><";            // "><" or 6 with "?" wild cards
  std::string start_code, end_code;     // 12 each
  int start_position = 0;               // index entry the scan starts at
  bool start_left_blank = true;
  bool no_live_entry = false;           // the index offered no code: nothing is printed
  std::string product_type = " ";       // "M", "P", "S" or " " for all
  std::string sort = "C";               // "C", "L" or "B"
};

// The sentences of one program. Each echo is the text before the answer; the code ones are
// closed with "'." and the type one with ".".
struct ItemPromptWords {
  std::string division;         // "Print report for division '"
  std::string all_divisions;    // empty: a blank answer leaves the division as it was, unechoed
  std::string all_lines;
  std::string line;             // "Print report for product line '"
  std::string all_vendors;
  std::string vendor;
  std::string start;            // "Start report with product code '"
  std::string end;
  std::string all_types;
  std::string type;             // "Print report for product type "
  std::string sort_help;
  std::string sort;             // "Print report sorted by "
};
const ItemPromptWords& ReportPromptWords();
// The labels of the seven questions, in their numbers' order.
const std::vector<std::string>& ItemPromptTexts();

class ItemPromptsProgram : public ReportProgram {
 public:
  ItemPromptsProgram(Run& r, ItemSelection& selection, const ItemPromptWords& words);

  // Start-up lists.
  std::vector<std::string> divisions;      // code + 29-character name, ascending
  std::vector<std::string> product_lines;  // 33-character records, file order
  std::vector<std::string> product_line_numbers;  // "001", ... beside each
  std::string central_division;
  bool vendor_alias_on = false;
  int index_count = 0;

 protected:
  // SYSPARAM's division list on file 2 (left open for the caller's other records).
  void load_divisions();
  // The product lines, the INVENTOR header's central division and alias switch, INDEX's count
  // (a shuffle cut short finished first). File 2 must be closed.
  void load_lines_and_index();
  // The first division: the central one under a central warehouse, which must be in the division
  // table ("Your central division is not setup." otherwise: false), else the block's division.
  bool set_first_division();

  // Prompts 1 to 7 (division ... sort); false for another number.
  bool ask_item_prompt(int number);

  void ask_division();
  void ask_product_line();
  void ask_vendor();
  void ask_start_code();
  void ask_end_code();
  void ask_product_type();
  void ask_sort();

  bool one_division() const;

 private:
  struct CodeAnswer {
    std::string code;
    bool found = false;
    int entry = 0;  // index entry of a found code
  };
  ListKeyOut enter_listed(const std::vector<std::string>& list, int width, const std::string& start);
  CodeAnswer ask_code(const std::string& help, const std::string& start, int lowest_entry);
  CodeAnswer enter_code(const std::string& start, int lowest_entry);

  ItemSelection& picked_;
  const ItemPromptWords& words_;
};

}  // namespace cvx
