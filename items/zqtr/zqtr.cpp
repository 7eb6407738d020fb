/*
 * Asks seven questions that select items of one division, then writes a new default tax rate into
 * the matching inventory records. The answers live in one Program object that all steps share.
 * StartUp must run first, since the prompts use its open files, lists and answer columns;
 * PromptWalk then collects the answers, Pass changes the records once they are confirmed, and
 * Leave hands control to ZQTL in either case. Blank product codes stay blank in the answers and
 * are resolved in Pass, because the division may change after they are given.
 */
#include "items/zqtr/zqtr.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/inventor.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"
#include "lib/screen/prompt_rows.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

CVX_PROGRAM("ZQTR", run_zqtr);

namespace zqtr {

namespace {

constexpr size_t kMaxDivisions = 34;
constexpr size_t kMaxProductLines = 400;
constexpr int kPrompts = 7;
constexpr int32_t kIndexBlock = 4096;  // INDEX entries read at a time by the pass
// Taken from the record's field table, so the write in Pass follows the layout that
// decode_item_record reads.
constexpr size_t kTaxRateAt = field_spec(kItemRecordFields, "default_tax_rate").offset;

const char* const kPromptTexts[kPrompts] = {
    "Please specify division ",
    "Please specify product line ",
    "Please specify product code to start with",
    "Please specify product code to end with",
    "Please specify vendor ",
    "Please specify the old rate",
    "Please specify the new rate",
};

// A code prompt's answer: blank stands for the first or last code of the division selected when
// the pass runs, which the user may change after answering.
struct CodeAnswer {
  // The flag decides and the code is read when it is false; CodePrompt sets both together.
  bool blank = true;
  std::string code = std::string(12, ' ');
};

// Holds references to the run and its context block, so both must outlive it. Answers stay here
// between prompts, which lets a prompt reopen with what was given before.
struct Program {
  explicit Program(Run& run) : r(run), cb(run.cb) {}
  Run& r;
  ContextBlock& cb;
  std::string tax;  // in the texts
  std::vector<std::string> divisions;
  std::vector<std::string> lines;
  bool central = false;
  bool alias_on = false;
  int index_count = 0;
  int vendor_count = 0;
  std::vector<int> columns;  // answer column of each line of the table

  std::string division;
  bool all_lines = false;
  std::string line;
  CodeAnswer start, end;
  bool all_vendors = true;
  std::string vendor;
  std::string old_text, new_text;
  // An old rate of 0 means items of any rate. The texts are kept beside the numbers so that a
  // reopened field shows the answer as it was typed.
  float old_rate = 0, new_rate = 0;
};

void put(Run& r, int row, int col, const std::string& text) { PutText(r, row, col, text); }
void text_colour(Program& p) { p.r.scr().color(p.cb.colour_text, p.cb.colour_background); }
void clear_row(Program& p, int row) { ClearRow(p.r, row); }
// An empty string counts as blank too.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
bool is_exit(const Program& p, const std::string& k) { return IsExitKey(p.cb, k); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Prompts stand on every second row: prompt 1 on row 3, prompt 7 on row 15.
int prompt_row(int k) { return 3 + 2 * (k - 1); }
// The table of the specification screen has an empty line between two prompts, so prompt 3 finds
// its column at index 4.
int prompt_column(const Program& p, int k) { return p.columns[static_cast<size_t>(2 * (k - 1))]; }

// The row of prompt k in its place: the prompt and "?" while it is asked, its sentence once taken.
void show_prompt(Program& p, int k) {
  text_colour(p);
  // Padding to 73 columns wipes the rest of a longer sentence when a prompt is asked again.
  put(p.r, prompt_row(k), 5, PadRight(std::string(kPromptTexts[k - 1]) + "?", 73));
}
void show_sentence(Program& p, int k, const std::string& sentence) {
  text_colour(p);
  put(p.r, prompt_row(k), 5, PadRight(sentence, 73));
  // Rows 23 and 24 held the bracket and the help line of the prompt just answered.
  clear_row(p, 23);
  clear_row(p, 24);
}

// ---- Start-up ----

void StartUp(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = p.cb;
  StartSteps steps;
  steps.access_code = "ZQTR";
  program_start(r, steps);
  const std::string tax_name = tax_word(cb);

  p.divisions = LoadDivisionTable(r, kSysparamFile, 2);
  // A 35th division and those after it are dropped and so cannot be chosen at prompt 1.
  if (p.divisions.size() > kMaxDivisions) p.divisions.resize(kMaxDivisions);
  p.lines = LoadProductLineList(r, kProductLineFile, kMaxProductLines, ProductLineForm::Record, true).entries;

  FileTable& f = r.files();
  // A shuffle of the index cut short at an item maintenance station is finished before INDEX is read.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  InventoryHeader h;
  // An empty inventory file has no header to decode; the alias switch then counts as off and a
  // central division as blank.
  const bool has_header = f.records_in_file(kInventoryFile) > 0;
  if (has_header) h = decode_inventory_header(f.read(kInventoryFile, 1));
  p.division = PadRight(cb.division, 2);
  // With a central warehouse the division comes from the inventory header and not from the
  // station's context. If it is not in the table the user gets a message, and start-up then goes
  // on with that division.
  if (cb.central_warehouse == "Y") {
    p.central = true;
    p.division = PadRight(has_header ? h.central_division : std::string(), 2);
    if (!DivisionInTable(cb, p.division))
      ShowMessageAndWait(r, "Your central division is not setup", 24, cb.colour_message);
  }
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  p.index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);
  p.alias_on = has_header && switch_on(h.vendor_code_alias_on);
  OpenOtherFile(r, kVendorIndexFile, OtherFile::VendorIndex);
  // A negative count becomes 0, so the vendor lookup is given an empty index instead.
  p.vendor_count = std::max(f.checked_count(kVendorIndexFile, FileTable::CountRule::AtMost), 0);
  OpenOtherFile(r, kVendorFile, OtherFile::Vendors);

  SpecificationScreenIn spec;
  spec.title = "Change Inventory Default " + tax_name + " Rates ";
  // Seven prompts with an empty line between them and none after the last make 13 lines.
  spec.count = 2 * kPrompts - 1;
  for (int k = 1; k <= kPrompts; ++k) {
    spec.labels.push_back(kPromptTexts[k - 1]);
    if (k < kPrompts) spec.labels.push_back("");
  }
  spec.answer_columns.assign(static_cast<size_t>(spec.count), 0);
  p.columns = DrawSpecificationScreen(r, spec).answer_columns;
  p.tax = tax_name;
  // For this country the word is put in lower case inside the sentences; the title has already
  // been built from the word as it came.
  if (cb.country_code == "U")
    std::transform(p.tax.begin(), p.tax.end(), p.tax.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Both rate fields open with the division's second tax rate. Left untouched, the old rate
  // therefore limits the pass to items at that rate, unless it is 0.
  p.old_text = p.new_text = trimmed(SingleToText4(cb.division_tax_rate_2, 6));
  p.old_rate = p.new_rate = cb.division_tax_rate_2;
}

// ---- The prompts ----

using Move = PromptMove;
Move MoveOf(const Program& p, const std::string& k) { return PromptMoveOf(p.cb, k); }

// A key of a list in memory at prompt k, the matching element's rest in the bracket on row 23.
ListKeyOut EnterListAnswer(Program& p, int k, const std::vector<std::string>& list, int width, bool blank_ok,
                           const std::string& value) {
  ShowBracket(p.r, 25, 30);
  ListKeyIn in;
  in.list = &list;
  in.count = static_cast<int>(list.size());
  // The rest of the element starts one column inside the bracket, which opens at column 25.
  in.rest_row = 23;
  in.rest_column = 26;
  in.entry_row = prompt_row(k);
  in.entry_column = prompt_column(p, k);
  in.key_width = width;
  in.key_length = width;
  in.upper_case = -1;
  // Flags of these entry structures are numbers: -1 is on, 0 is off.
  in.blank_ok = blank_ok ? -1 : 0;
  in.program_code = "ZQTR";
  in.value = value;
  return EnterListKey(p.r, in);
}

Move DivisionPrompt(Program& p) {
  Run& r = p.r;
  // A central division was settled in StartUp, so nothing is asked and the sentence alone is
  // shown.
  if (!p.central) {
    std::string value = p.division;
    for (;;) {
      show_prompt(p, 1);
      clear_row(p, 24);
      const ListKeyOut out = EnterListAnswer(p, 1, p.divisions, 2, false, value);
      if (is_exit(p, out.exit_key)) return Move::Leave;
      value = PadRight(out.value, 2).substr(0, 2);
      if (out.found) {
        // The shared division changes here and nowhere else in the prompts; a refused code or an
        // exit leaves the earlier one in place.
        p.division = value;
        show_sentence(p, 1, "Change " + p.tax + " for division '" + p.division + "'.");
        return MoveOf(p, out.exit_key);
      }
      // The refused text stays in value, so the field opens again with it.
      r.kb().bell();
    }
  }
  show_sentence(p, 1, "Change " + p.tax + " for division '" + p.division + "'.");
  return Move::Next;
}

Move LinePrompt(Program& p) {
  Run& r = p.r;
  // The choice of all lines is shown again as a blank field, even if an earlier line is still
  // stored.
  std::string value = p.all_lines ? std::string(3, ' ') : PadRight(p.line, 3);
  for (;;) {
    show_prompt(p, 2);
    ShowHelpLine(r, "Press <tab><enter> for All for product lines");
    const ListKeyOut out = EnterListAnswer(p, 2, p.lines, 3, true, value);
    if (is_exit(p, out.exit_key)) return Move::Leave;
    value = PadRight(out.value, 3).substr(0, 3);
    if (blank(value)) {
      p.all_lines = true;
      show_sentence(p, 2, "Change " + p.tax + " rates for" + " all product lines.");
      return MoveOf(p, out.exit_key);
    }
    // A pattern with "?" is not itself in the list and is taken without a match there. It is
    // padded to three places first: "1?" becomes "1? ", which selects "10 " and "1A " but not
    // "100".
    if (out.found || value.find('?') != std::string::npos) {
      p.all_lines = false;
      p.line = value;
      show_sentence(p, 2, "Change " + p.tax + " rates for product line '" + value + "'.");
      return MoveOf(p, out.exit_key);
    }
    r.kb().bell();
  }
}

// The first (upward) or last live entry of the division.
struct Edge {
  bool found = false;
  int32_t entry = 0;
  std::string code;
};
// Walks INDEX from one end towards the other and stops at the first entry that is not deleted,
// points to an item and belongs to the division. With 5 entries it goes from 1 up to 5, or from 5
// down to 1; with none the loop does not start and found stays false.
Edge DivisionEdge(Program& p, int count, const std::string& division, bool first) {
  FileTable& f = p.r.files();
  for (int32_t k = first ? 1 : count; first ? k <= count : k >= 1; k += first ? 1 : -1) {
    // Record 1 of INDEX is its header, so entry k is record k + 1.
    const IndexEntry e = decode_index_entry(f.read(kIndexFile, k + 1));
    if (e.item_record > 0 && e.key_code != kIndexDeletedCode && e.key_division == division) return {true, k, e.key_code};
  }
  return {};
}

Move CodePrompt(Program& p, int k) {
  Run& r = p.r;
  // Prompt 3 asks for the start code and prompt 4 for the end code; apart from the answer they
  // fill, the texts and the edge looked up, both run the same way.
  const bool start = k == 3;
  CodeAnswer& answer = start ? p.start : p.end;
  show_prompt(p, k);
  ShowHelpLine(p.r, start ? "Press <tab><enter> for first product code" : "Press <tab><enter> for last product code");
  ShowBracket(p.r, 25, 35);
  // Looked up in the division selected now; blank is resolved again when the pass runs.
  p.index_count = r.files().checked_count(kIndexFile, FileTable::CountRule::AtMost);
  ProductCodeEntryIn in;
  in.index_file = kIndexFile;
  in.index_count = p.index_count;
  in.code_row = prompt_row(k);
  in.code_column = prompt_column(p, k);
  in.description_row = 23;
  in.description_column = 26;
  in.inventory_file = kInventoryFile;
  in.upper_case = -1;
  in.blank_code_ok = -1;
  in.division = p.division;
  // A blank answer reopens blank, not as the code its sentence showed; otherwise passing through
  // the prompt again would turn it into a fixed code.
  in.code = answer.blank ? std::string(12, ' ') : answer.code;
  in.browse = ItemListLayout(kInventoryFile, p.division, p.index_count, 0, "Enter inventory code");
  const ProductCodeEntryOut out = EnterProductCode(r, in);
  if (is_exit(p, out.exit_key)) return Move::Leave;
  // Kept at 12 places because TakesItem compares codes as strings of that length.
  answer.code = PadRight(out.code, 12).substr(0, 12);
  answer.blank = blank(answer.code);
  std::string shown = answer.code;
  if (answer.blank) {
    // The edge code goes into the sentence alone and the stored answer remains blank. If the
    // division has no live entry, the sentence shows blanks.
    const Edge e = DivisionEdge(p, p.index_count, p.division, start);
    if (e.found) shown = e.code;
  }
  show_sentence(p, k, (start ? "Start product code '" : "Stop with product code '") + shown + "'.");
  return MoveOf(p, out.exit_key);
}

Move VendorPrompt(Program& p) {
  Run& r = p.r;
  // As with the product lines, all vendors is shown as a blank field when the prompt is asked
  // again.
  std::string value = p.all_vendors ? std::string(6, ' ') : p.vendor;
  for (;;) {
    show_prompt(p, 5);
    ShowHelpLine(p.r, "Press <tab><enter> for all vendors");
    ShowBracket(p.r, 24, 30);
    CodeEntryIn in;
    in.key_length = 6;
    in.index_file = kVendorIndexFile;
    in.index_count = p.vendor_count;
    in.code_row = prompt_row(5);
    in.code_column = prompt_column(p, 5);
    in.data_row = 23;
    in.data_column = 25;
    in.data_file = kVendorFile;
    in.data_width = 30;
    in.data_offset = 6;
    in.display_width = 6;
    in.upper_case = -1;
    in.blank_code_ok = -1;
    in.code = value;
    in.program_code = "ZQTR";
    in.browse.index_entry_count = p.vendor_count;
    in.browse.heading_key = "Code";
    in.browse.heading_a = "Description";
    in.browse.prompt = "Enter vendor code";
    const CodeEntryOut out = EnterCodeWithLookup(r, in);
    if (is_exit(p, out.exit_key)) return Move::Leave;
    value = PadRight(out.code, 6).substr(0, 6);
    // Tested before the index result, because a blank stands for all vendors and is no code to be
    // found.
    if (blank(value)) {
      p.all_vendors = true;
      show_sentence(p, 5, "Change " + p.tax + " rates for all " + "vendors.");
      return MoveOf(p, out.exit_key);
    }
    // A vendor the index holds is the one the field shows, whatever key leaves it.
    if (out.found_in_index) {
      p.all_vendors = false;
      p.vendor = value;
      show_sentence(p, 5, "Change " + p.tax + " rates for '" + value + "'.");
      return MoveOf(p, out.exit_key);
    }
    r.kb().bell();
  }
}

// Prompts 6 and 7: the rate is the number the field shows, however the field is left.
Move RatePrompt(Program& p, int k) {
  const bool old = k == 6;
  // A reference, so the trimmed text is stored in the Program and offered again at the next visit.
  std::string& text = old ? p.old_text : p.new_text;
  show_prompt(p, k);
  clear_row(p, 24);
  EditFieldIn in;
  in.row = prompt_row(k);
  in.column = prompt_column(p, k);
  in.length = 6;
  in.upper_case = -1;
  in.exit_mode = -1;
  in.display_width = 6;
  in.value = text;
  const EditFieldOut out = EditField(p.r, in);
  if (is_exit(p, out.exit_key)) return Move::Leave;
  text = trimmed(out.value);
  const std::string shown = RightJustify(text, 6);
  // The number is read from the very text the sentence shows: "8.5" is shown as "   8.5" and gives
  // 8.5. A field emptied by the user gives 0, which for the old rate lifts the restriction.
  const float rate = static_cast<float>(TextToNumber(shown));
  if (old) {
    p.old_rate = rate;
    show_sentence(p, k, rate != 0 ? "Change " + p.tax + " rate from " + shown + "%" : "Change " + p.tax + " for all items");
  } else {
    p.new_rate = rate;
    show_sentence(p, k, "Change " + p.tax + " rate to " + shown + "%");
  }
  return MoveOf(p, out.exit_key);
}

// The seven prompts and the question; false when the user leaves.
bool PromptWalk(Program& p) {
  // An answer other than Y to the closing question starts again at prompt 1, with the earlier
  // answers offered in the fields.
  for (;;) {
    int k = 1;
    while (k <= kPrompts) {
      Move m = k == 1   ? DivisionPrompt(p)
               : k == 2 ? LinePrompt(p)
               : k <= 4 ? CodePrompt(p, k)
               : k == 5 ? VendorPrompt(p)
                        : RatePrompt(p, k);
      switch (m) {
        case Move::Leave: return false;
        case Move::Previous:
          // Under a central warehouse the division is no prompt to stop at.
          k = std::max(k - 1, p.central ? 2 : 1);
          break;
        case Move::Next: ++k; break;
        // Under a central warehouse prompt 1 answers Next by itself, so the user lands on prompt
        // 2.
        case Move::First: k = 1; break;
        // The prompts jumped over keep the answers they have, or their starting values.
        case Move::Last: k = kPrompts; break;
      }
    }
    std::string answer;
    int column = 0;
    AskYesNo(p.r, "Are the above correct", 23, column, 1, answer, 0);
    if (answer == "Y") return true;
  }
}

// ---- The pass ----

bool TakesItem(const Program& p, const IndexEntry& e, const ItemRecord& it, const std::string& start,
               const std::string& end) {
  // Judges one index entry together with the item it points to. The start and end codes must be
  // the ones resolved by Pass, since a blank answer is not handled here.
  const std::string code = PadRight(it.product_code, 12);
  const std::string vpc = PadRight(it.vendor_product_code, 12);
  // With aliases on, an item can also be indexed under its vendor's product code. That second
  // entry is refused so the item is taken through its own code: for item "A" with vendor code
  // "XY", entry "XY" is passed over and entry "A" counts. Where both codes are equal the entry is
  // kept.
  if (p.alias_on && e.key_code != code && !blank(vpc) && e.key_code == vpc) return false;
  // The item's own code is compared, both ends included. This drops the extra entries that Pass
  // reads on either side of the range.
  if (code < start || code > end) return false;
  if (PadRight(it.division, 2) != p.division) return false;
  if (!p.all_lines && !MatchesSelection(p.line, it.product_line, 3)) return false;
  // The stored rate is rounded to four places first, so an item at 7.00004 still matches an old
  // rate of 7.
  if (p.old_rate != 0 && RoundSingleField(it.default_tax_rate, 4) != p.old_rate) return false;
  if (!p.all_vendors && PadRight(it.vendor_code, 6) != PadRight(p.vendor, 6)) return false;
  return true;
}

// The entry number of code + division in INDEX, or of the nearest live entry below it.
int32_t EntryOf(Program& p, int count, const std::string& code) {
  if (count <= 0) return 0;
  const IndexSearchResult s =
      FindIndexEntry(p.r, {static_cast<int>(kIndexKeyLength), 0, count, kIndexFile, index_key(code, p.division)});
  // The search gives a record number, and the header makes that one more than the entry number.
  // The floor keeps the result from going below 0.
  return std::max(s.record_number - 1, 0);
}

// Narrows INDEX to a range of entries, collects the records that TakesItem accepts, then rewrites
// those records. The range may be a little too wide, as TakesItem makes the exact choice, but it
// must not be too narrow.
void Pass(Program& p) {
  Run& r = p.r;
  FileTable& f = r.files();
  // Every write of the pass is made before a hang-up lets the program go.
  HeldStep hold(r);
  // Taken before the count and the range are worked out, because entry numbers hold just as long
  // as no other station moves the entries.
  ScopedFileLock index_lock(r, kIndexFile);
  HeldItems items(r, kInventoryFile);
  text_colour(p);
  clear_row(p, 24);
  // The text before the first bracket's content fills columns 20 to 39, so the code goes to column
  // 40 and the division to column 55 in the loop below.
  put(r, 24, 20, "Working on product [            ] [  ]");
  flush_screen_now(r);

  const int count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);
  // For a blank answer these are replaced by the edge codes of the division selected now.
  std::string start_code = p.start.code, end_code = p.end.code;
  int32_t first = 0, last = 0;
  if (p.start.blank) {
    const Edge e = DivisionEdge(p, count, p.division, true);
    start_code = e.code;
    first = e.found ? e.entry : count + 1;  // no entry of the division: nothing to change
  } else {
    // Starts one entry below the one found, as a margin. Codes found at entries 5 and 9 give the
    // range 4 to 10.
    first = std::max(EntryOf(p, count, start_code) - 1, 0);
  }
  if (p.end.blank) {
    const Edge e = DivisionEdge(p, count, p.division, false);
    end_code = e.code;
    // With no entry of the division, last is 0 and the loop over the blocks does not run.
    last = e.found ? std::min(e.entry + 1, count) : 0;
  } else {
    last = std::min(EntryOf(p, count, end_code) + 1, count);
  }
  // Entry numbers begin at 1, while the search and its margin can give 0.
  first = std::max(first, 1);

  // Every entry is judged before the first write, so that a damaged pointer stops the pass with
  // nothing written.
  std::vector<int32_t> taken;
  for (int32_t block = first; block <= last; block += kIndexBlock) {
    // The last block is cut to what is left: entries 1 to 5000 are read as 4096 and then 904.
    const int32_t n = std::min(kIndexBlock, last - block + 1);
    // One more than the entry number, again because of the header record.
    const std::string bytes = f.read_block(kIndexFile, block + 1, n);
    for (int32_t i = 0; i < n; ++i) {
      const IndexEntry e = decode_index_entry(std::string_view(bytes).substr(static_cast<size_t>(i) * kIndexRecordLength,
                                                                          kIndexRecordLength));
      if (e.key_code == kIndexDeletedCode) continue;
      if (!LiveItemPointer(r, kIndexFile, kInventoryFile, e.item_record)) continue;
      const ItemRecord it = decode_item_record(items.read(e.item_record));
      if (TakesItem(p, e, it, start_code, end_code)) taken.push_back(e.item_record);
    }
  }
  // Each item read again just before its write, which changes its rate alone; one reached again
  // through a stale alias gets the same rate again.
  for (const int32_t record : taken) {
    std::string rec = items.read(record);
    text_colour(p);
    put(r, 24, 40, codec::get_text(rec, 0, 12));
    put(r, 24, 55, codec::get_text(rec, 12, 2));
    flush_screen_throttled(r);
    // Replaces the rate inside the raw record, so the other bytes go back just as they were read.
    codec::put_f32(rec, kTaxRateAt, p.new_rate);
    items.write(record, rec);
  }
  // The holds on both files are let go while the files are still open; closing comes last.
  items.release();
  index_lock.release();
  f.close(kInventoryFile);
  f.close(kIndexFile);
}

[[noreturn]] void Leave(Program& p) {
  // The two pieces of text leave two spaces before "Please", and the tests compare the row with
  // exactly that.
  leave_to_program(p.r, "ZQTL", "Returning to inventory utilities menu. " + std::string(" Please wait ..."));
}

void RunProgram(Program& p) {
  StartUp(p);
  // Leaving the prompts skips the pass, so nothing has been written by then; Leave follows on both
  // paths and does not return.
  if (PromptWalk(p)) Pass(p);
  Leave(p);
}

}  // namespace

}  // namespace zqtr

void run_zqtr(ContextBlock& cb, Station& st) {
  // The Run is made first and destroyed last, since the Program keeps a reference to it.
  Run r(cb, st, "ZQTR");
  zqtr::Program p(r);
  zqtr::RunProgram(p);
}

}  // namespace cvx
