// The shared item selection questions; see the header.
#include "lib/reporting/item_prompts.h"

#include <algorithm>
#include <cmath>

#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/item_code_question.h"

namespace cvx {

using namespace item_prompts;

namespace {

// Screen row of the box that shows the matched entry or the item's description while a question is
// open.
constexpr int kBoxRow = 23;
constexpr int kCodeLength = 12;

// An empty code matches nothing, so a key not set in the context block is not taken for pressed
// when key is empty.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
// True for an empty string as well as for one of blanks only.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

}  // namespace

const ItemPromptWords& ReportPromptWords() {
  // The texts are matched by position, so their order must follow the members of ItemPromptWords.
  // Those that end in a quote get the value and "'." added by the echo; the type and sort texts
  // get only the value and a full stop.
  static const ItemPromptWords words{
      "Print report for division '",
      "Print report for all divisions.",
      "Print report for all product lines.",
      "Print report for product line '",
      "Print report for all vendors.",
      "Print report for items supplied by '",
      "Start report with product code '",
      "Stop report with product code '",
      "Print report for all product types.",
      "Print report for product type ",
      "Clear any entry, press <enter> to print report sorted by product code.",
      "Print report sorted by ",
  };
  return words;
}

const std::vector<std::string>& ItemPromptTexts() {
  // In the order of the numbers ask_item_prompt takes: question 1 has the first text, question 7
  // the last.
  static const std::vector<std::string> texts = {
    "Please specify division to be printed",
    "Please specify product line to be printed",
    "Please specify vendor to be printed",
    "Please specify starting product code to be printed",
    "Please specify ending product code to be printed",
    "Please specify product type to be printed",
    "Sort by Product 'C'ode, Product 'L'ine, or 'B'in",
  };
  return texts;
}

ItemPromptsProgram::ItemPromptsProgram(Run& run, ItemSelection& selection, const ItemPromptWords& words)
    : ReportProgram(run), picked_(selection), words_(words) {}

// When true, ask_division only echoes the division already picked, so set_first_division has to
// fill it beforehand.
bool ItemPromptsProgram::one_division() const { return divisions.size() <= 1 || cb.central_warehouse == "Y"; }

void ItemPromptsProgram::load_divisions() { divisions = LoadDivisionTable(r, kIndexFile, 31); }

void ItemPromptsProgram::load_lines_and_index() {
  FileTable& f = r.files();
  // The product line list and the shuffle below are both given kIndexFile, so INDEX is opened
  // under that number only after them.
  ProductLineList lines = LoadProductLineList(r, kIndexFile, kProductLineCapacity, ProductLineForm::Record, false);
  product_lines = lines.entries;
  product_line_numbers = lines.numbers;

  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // With no records there is no header to read; central_division and vendor_alias_on then keep the
  // values they had.
  if (f.records_in_file(kInventoryFile) > 0) {
    const InventoryHeader h = decode_inventory_header(f.read(kInventoryFile, 1));
    central_division = PadRight(h.central_division, 2);
    vendor_alias_on = h.vendor_code_alias_on == "Y";
  }

  // A shuffle of the index that a stop cut short is finished before INDEX is read.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);
}

// Without a central warehouse the context block's own division is taken, padded to two characters.
// With one, load_lines_and_index must have run first, as it reads the central division from the
// inventory header.
bool ItemPromptsProgram::set_first_division() {
  if (cb.central_warehouse != "Y") {
    picked_.division = PadRight(cb.division, 2);
    return true;
  }
  picked_.division = central_division.empty() ? std::string("  ") : central_division;
  // Entries are counted from 1 and slot 0 is skipped. The count is cut to the last index, so a
  // table of 11 slots is read up to slot 10 even when division_count says 20.
  const int n = std::clamp<int>(cb.division_count, 0, static_cast<int>(cb.division_table.size()) - 1);
  for (int i = 1; i <= n; ++i)
    if (cb.division_table[static_cast<size_t>(i)].substr(0, 2) == picked_.division) return true;
  ShowMessageAndWait(r, "Your central division is not setup.", 24, cb.colour_message);
  return false;
}

// True says only that the question exists, not that an answer was taken: Esc and a code that was
// not found also return true.
bool ItemPromptsProgram::ask_item_prompt(int number) {
  switch (number) {
    case 1: ask_division(); return true;
    case 2: ask_product_line(); return true;
    case 3: ask_vendor(); return true;
    case 4: ask_start_code(); return true;
    case 5: ask_end_code(); return true;
    case 6: ask_product_type(); return true;
    case 7: ask_sort(); return true;
    default: return false;
  }
}

// A code out of a list in memory at the current row and answer column, in a box on row 23 that
// shows the matched entry; blank allowed. Sets `key`; Esc abandons the run. The box is cleared.
ListKeyOut ItemPromptsProgram::enter_listed(const std::vector<std::string>& list, int width, const std::string& start) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  // For width 2 this is 29 blanks between brackets, 31 columns from column 25. The callers clear
  // the box after the return, each with its own extent.
  put(s, kBoxRow, 25, "[" + std::string(static_cast<size_t>(27 + width), ' ') + "]");
  ListKeyIn in;
  in.list = &list;
  in.count = static_cast<int>(list.size());
  in.rest_row = kBoxRow;
  in.rest_column = 26;
  in.entry_row = screen_row();
  in.entry_column = answer_column();
  in.key_width = width;
  in.key_length = width;
  in.upper_case = -1;
  in.blank_ok = -1;
  in.program_code = r.program_code;
  in.value = start;
  const ListKeyOut out = EnterListKey(r, in);
  key = out.exit_key;
  // Only a flag is set here. The callers test it before they store anything, so the earlier choice
  // survives Esc.
  if (is(key, cb.key_exit)) abandoned = true;
  return out;
}

// ---- 1: division ----

void ItemPromptsProgram::ask_division() {
  auto echo_division = [&] { show_echo(words_.division + picked_.division + "'."); };
  if (one_division()) {
    // No key was pressed for this question, so the one left by the question before must not stay.
    key.clear();
    echo_division();
    return;
  }
  const ListKeyOut out = enter_listed(divisions, 2, cb.division);
  clear_row(kBoxRow, 25, 31);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 2);
  // A blank answer means all divisions only when the caller's words have a text for it. Otherwise
  // it is ignored, with the earlier choice kept and nothing echoed.
  if (blank(answer) && !words_.all_divisions.empty()) {
    picked_.division = kAll;
    show_echo(words_.all_divisions);
  } else if (!blank(answer) && out.found) {
    picked_.division = answer;
    echo_division();
  }
}

// ---- 2: product line ----

void ItemPromptsProgram::ask_product_line() {
  show_help("Clear any entry, press <enter> for all product lines.");
  const ListKeyOut out = enter_listed(product_lines, 3, "");
  clear_row(kBoxRow, 2, 77);
  clear_row(24);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 3);
  // A blank stands for all lines, and an answer with a '?' is taken without being in the list. Any
  // other code must be found; if not, the choice stays as it was and no echo is shown.
  if (blank(answer)) picked_.product_line = kAll;
  else if (answer.find('?') != std::string::npos || out.found) picked_.product_line = answer;
  else return;
  picked_.kept_product_line = picked_.product_line;
  show_echo(picked_.product_line == kAll ? words_.all_lines : words_.line + picked_.product_line + "'.");
}

// ---- 3: vendor ----

void ItemPromptsProgram::ask_vendor() {
  show_help("Clear any entry, press <enter> for all vendors.");
  EditFieldIn in;
  in.length = 6;
  in.display_width = 6;
  in.upper_case = -1;
  const EditFieldOut out = EditAnswer(in);
  clear_row(24);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 6);
  // The answer is not looked up anywhere here: whatever is not blank is taken as the vendor,
  // padded to six characters.
  if (blank(answer)) {
    picked_.vendor = kAll;
    show_echo(words_.all_vendors);
  } else {
    picked_.vendor = answer;
    show_echo(words_.vendor + picked_.vendor + "'.");
  }
}

// ---- 4 and 5: start and end code ----

ItemPromptsProgram::CodeAnswer ItemPromptsProgram::enter_code(const std::string& start, int lowest_entry) {
  ItemCodeQuestionIn in;
  in.index_file = kIndexFile;
  in.inventory_file = kInventoryFile;
  in.all_divisions = picked_.division == kAll;
  in.division = picked_.division;
  in.index_count = index_count;
  in.lowest_entry = lowest_entry;
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.description_row = kBoxRow;
  in.description_column = 23;
  in.start = start;
  in.browse = ItemCodeLayout(in.all_divisions ? "??" : picked_.division, index_count, "Enter inventory code");
  const ItemCodeQuestionOut out = AskItemCode(r, in);
  key = out.exit_key;
  return {out.code, out.found, out.entry};
}

// Prompts 4 and 5: the help, the description box on row 23, the code entry; both cleared after.
ItemPromptsProgram::CodeAnswer ItemPromptsProgram::ask_code(const std::string& help, const std::string& start,
                                                        int lowest_entry) {
  show_help(help);
  Screen& s = r.scr();
  // Brackets and 35 blanks make 37 columns from column 22, the extent cleared below. The
  // description starts at column 23, just inside.
  put(s, kBoxRow, 22, "[" + std::string(35, ' ') + "]");
  const CodeAnswer a = enter_code(start, lowest_entry);
  clear_row(kBoxRow, 22, 37);
  clear_row(24);
  // Tested after the clearing, so the box and the help line are gone on Esc too.
  if (is(key, cb.key_exit)) abandoned = true;
  return a;
}

namespace {


}  // namespace

void ItemPromptsProgram::ask_start_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for first product code.", "", 1);
  if (abandoned) return;
  if (blank(a.code)) {
    const LiveItemCode first = FirstLiveItemCode(r, kIndexFile, index_count);
    // Remembered for ask_end_code, which then starts with an empty field and not with the first
    // live code.
    picked_.start_left_blank = true;
    if (!first.found) {
      // No live entry: nothing can be printed, and the scan reads nothing.
      picked_.no_live_entry = true;
      picked_.start_code = std::string(kCodeLength, ' ');
      // The position is set to the end of the index, so that no entry lies behind it for the scan.
      picked_.start_position = index_count;
    } else {
      picked_.no_live_entry = false;
      picked_.start_code = first.code;
      // The position is the entry before the first live one: entry 5 gives 4, entry 1 gives 0.
      picked_.start_position = std::max(first.entry - 1, 0);
    }
  } else if (a.found) {
    picked_.start_left_blank = false;
    picked_.no_live_entry = false;
    picked_.start_code = a.code;
    picked_.start_position = std::max(a.entry, 0);
  } else {
    return;
  }
  show_echo(words_.start + picked_.start_code + "'.");
}

void ItemPromptsProgram::ask_end_code() {
  // Needs the start question answered first: a typed start code is offered as the first value, and
  // the start position is passed as the lowest entry.
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for last product code.",
                                picked_.start_left_blank ? std::string() : picked_.start_code, picked_.start_position);
  if (abandoned) return;
  if (blank(a.code)) {
    const LiveItemCode last = LastLiveItemCode(r, kIndexFile, index_count);
    // Only ever set here, not cleared, so a mark left by the start question stays.
    if (!last.found) picked_.no_live_entry = true;
    picked_.end_code = last.code;
  } else if (a.found) {
    picked_.end_code = a.code;
  } else {
    return;
  }
  show_echo(words_.end + picked_.end_code + "'.");
}

// ---- 6 and 7: one letter ----

void ItemPromptsProgram::ask_product_type() {
  show_help("Enter M,P,S or clear any entry, press <enter> for all types.");
  const std::string t = EnterOneOf("MPS");
  clear_row(24);
  if (abandoned) return;
  // A blank answer comes back as one blank and is stored like that; it stands for all types.
  picked_.product_type = t;
  show_echo(t == " " ? words_.all_types : words_.type + t + ".");
}

void ItemPromptsProgram::ask_sort() {
  show_help(words_.sort_help);
  const std::string t = EnterOneOf("CLB");
  clear_row(24);
  if (abandoned) return;
  // A blank answer is stored as "C", so after an answer sort holds one of the three letters.
  picked_.sort = t == " " ? "C" : t;
  const char* by = picked_.sort == "L" ? "product line" : picked_.sort == "B" ? "bin location" : "product code";
  show_echo(words_.sort + by + ".");
}

}  // namespace cvx
