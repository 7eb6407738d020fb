/*
 * Changes the prices and quantity breaks of a selected range of items, typed by hand or marked up
 * from a cost or price. One Program object carries the selection and the five price levels from
 * step to step: StartUp opens the files, SelectionWalk asks for the filters, AdjustmentRun picks
 * the option and the levels, and AdjustItem shows and writes a single item. Items are reached
 * through the sorted INDEX, whose count is read again before each walk because other stations may
 * add keys. New values are put into the record as it stands at the moment of writing.
 */
#include "items/zqpa/zqpa.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/option_window.h"
#include "lib/screen/product_code_entry.h"
#include "lib/screen/prompt_rows.h"

namespace cvx {

CVX_PROGRAM("ZQPA", run_zqpa);

namespace zqpa {

// Level 1 is the list price and levels 2 to 5 are price_1 to price_4, so a level is one higher
// than the number of its field. Another level gives 0, which MarkupBase takes as no price.
double LevelPrice(const ItemRecord& it, int level) {
  switch (level) {
    case 1: return it.list_price;
    case 2: return it.price_1;
    case 3: return it.price_2;
    case 4: return it.price_3;
    case 5: return it.price_4;
    default: return 0;
  }
}

// The list price has no quantity break, so level 1 falls to the default and gives 0.
float LevelBreak(const ItemRecord& it, int level) {
  switch (level) {
    case 2: return it.qty_break_1;
    case 3: return it.qty_break_2;
    case 4: return it.qty_break_3;
    case 5: return it.qty_break_4;
    default: return 0;
  }
}

// Gives the level that the other levels are based on, or 0 for an option without one. "Markup
// based on list" is the sixth option, and 6 - 5 is level 1; the tenth gives level 5.
int BaseLevel(int option) { return option >= kBasedOnList && option <= kBasedOnBreak4 ? option - 5 : 0; }

// An empty result tells the caller to leave the price of this level alone. The level matters only
// for the current selling price; the other options give the same base for every level of an item.
std::optional<double> MarkupBase(int option, const ItemRecord& it, int level) {
  double base = 0;
  switch (option) {
    case kLatestCost:
      // The second cost is preferred; the first stands in when the second is 0.
      base = it.cost_2 != 0 ? it.cost_2 : it.cost_1;
      break;
    case kAverageCost: {
      const double q1 = it.qty_1, q2 = it.qty_2;
      const double c1 = RoundDouble(it.cost_1, 4), c2 = RoundDouble(it.cost_2, 4);
      // The average is weighted by quantity: 10 at 2.00 and 30 at 4.00 give (20 + 120) / 40 =
      // 3.50. The first cost serves alone when the second quantity or cost is 0 or the total is
      // not positive, which also keeps the division away from zero.
      base = (q1 + q2 <= 0 || q2 == 0 || c2 == 0) ? c1 : RoundDouble((q1 * c1 + q2 * c2) / (q1 + q2), 4);
      break;
    }
    case kFifoCost:
      base = it.cost_1;
      break;
    case kSellingPrice:
      base = LevelPrice(it, level);
      break;
    default:
      if (BaseLevel(option) == 0) return std::nullopt;
      base = LevelPrice(it, BaseLevel(option));
  }
  // An item never received, or never priced, keeps its prices rather than going to 0.
  if (base == 0) return std::nullopt;
  return base;
}

// A mark-up of 25 on a base of 8 gives 125 * 8 / 100 = 10, and one of -10 gives 7.2. Four decimals
// are kept although the screen mask shows two.
double MarkedUpPrice(double markup, double base) { return RoundDouble((markup + 100) * base / 100, 4); }

// Both limits are excluded: with two decimals, -99.98 and 999.98 are the last values taken.
// Staying above -100 keeps the price of a positive base from reaching zero or below before
// rounding.
bool MarkupTaken(double markup) {
  return markup > static_cast<double>(-99.99f) && markup < static_cast<double>(999.99f);
}

namespace {

constexpr size_t kMaxProductLines = 400;
constexpr int kTableRow = 7;  // level k is on row kTableRow + k
// These columns lie between the dividers at 24, 31, 38 and 64 that TableLine and TableRow draw;
// moving one means checking it against those.
constexpr int kAdjustColumn = 26, kMarkupColumn = 32, kPriceColumn = 40, kNewPriceColumn = 53,
              kBreakColumn = 65, kNewBreakColumn = 73;
// Ten characters, the width of the price entry field and of the blanks that ClearPrices writes.
constexpr const char* kPriceMask = "#######.##";
constexpr const char* kBreakMask = "######";
constexpr const char* kMarkupMask = "###.##";

struct Prompt {
  const char* text;
  int column;
};
// Each column leaves one blank after the question mark. The first text has 36 characters from
// column 5, the mark stands in column 41, and entry begins in 43.
constexpr std::array<Prompt, 4> kPrompts = {{
    {"Please specify starting product code", 43},
    {"Please specify ending product code", 41},
    {"Please specify line of product", 37},
    {"Please specify the vendor code", 37},
}};

// The order counts: the position picked is compared with the option constants and turned into a
// level by BaseLevel.
constexpr std::array<const char*, 10> kOptions = {
    "Manually adjust",
    "Markup percent on latest cost",
    "Markup percent on average cost",
    "Markup percent on FIFO cost",
    "Markup percent on current selling price",
    "Markup based on list",
    "Markup based on break 1",
    "Markup based on break 2",
    "Markup based on break 3",
    "Markup based on break 4",
};

// Each label is 22 characters wide and so fills columns 2 to 23, up to the first divider.
constexpr std::array<const char*, kLevels> kLevelLabels = {
    "List Price            ", "Price/Quantity Break 1", "Price/Quantity Break 2", "Price/Quantity Break 3",
    "Price/Quantity Break 4",
};

// The adjust flag and the mark-up hold for a whole run over many items; the other fields are
// filled anew by AdjustItem for each item.
struct Level {
  bool adjust = false;
  bool changed = false;  // this item's new value is to be written
  double markup = 0;
  double price = 0, new_price = 0;
  float brk = 0, new_break = 0;
};

// Kept from one round of the main loop to the next, so the prompts offer the earlier answers
// again. Codes are held at 12 characters because TakesItem compares them as padded text.
struct Selection {
  std::string start_code = std::string(12, ' ');
  std::string end_code = std::string(12, ' ');
  bool all_lines = false;
  std::string line;  // none at the first pass: only items without a product line
  bool all_vendors = true;
  std::string vendor;
};

struct Program {
  explicit Program(Run& run) : r(run), cb(run.cb) {}
  Run& r;
  ContextBlock& cb;
  std::string browse_prompt;
  std::string division;  // working division
  std::vector<std::string> lines;
  int index_count = 0;
  Selection sel;
  // Element 0 is not used, so that a level number is its own subscript.
  std::array<Level, kLevels + 1> levels{};  // [1..5]
};

void put(Run& r, int row, int col, const std::string& text) { PutText(r, row, col, text); }
void text_colour(Program& p) { p.r.scr().color(p.cb.colour_text, p.cb.colour_background); }
void clear_row(Program& p, int row) { ClearRow(p.r, row); }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
// A key that is not configured is an empty string and must match nothing; otherwise an empty exit
// key would be taken for it.
bool is_key(const std::string& k, const std::string& key) { return !key.empty() && k == key; }
bool is_exit(const Program& p, const std::string& k) { return IsExitKey(p.cb, k); }

// The frame line of the price table on row: the left, divider and right pieces as given.
void TableLine(Program& p, int row, const std::string& left, const std::string& divider, const std::string& right) {
  std::string line = left;
  // Columns 2 to 79 are built here and the two end pieces complete the 80. The dividers must stand
  // in the same columns as in TableRow, or the lines do not meet.
  for (int col = 2; col <= 79; ++col)
    line += (col == 24 || col == 31 || col == 38 || col == 64) ? divider : p.cb.box_horizontal;
  put(p.r, row, 1, line + right);
}

void TableRow(Program& p, int row) {
  for (int col : {1, 24, 31, 38, 64, 80}) put(p.r, row, col, p.cb.box_vertical);
}

void DrawScreen(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = p.cb;
  Screen& s = r.scr();
  s.color(cb.colour_text, cb.colour_background);
  s.cls();
  s.color(cb.colour_frame, cb.colour_background);
  put(r, 1, 1, cb.box_top_left + repeat(cb.box_horizontal, 78) + cb.box_top_right);
  for (int row = 2; row <= 4; ++row) {
    put(r, row, 1, cb.box_vertical);
    put(r, row, 80, cb.box_vertical);
  }
  // Junctions: 0 top, 1 right, 2 bottom, 3 left, 4 cross.
  const auto& j = cb.box_junctions;
  TableLine(p, 5, j[3], j[0], j[1]);
  TableRow(p, 6);
  TableLine(p, 7, j[3], j[4], j[1]);
  for (int level = 1; level <= kLevels; ++level) TableRow(p, kTableRow + level);
  TableLine(p, 13, cb.box_bottom_left, j[2], cb.box_bottom_right);

  // The headings come after the frame because several are written over its lines, such as
  // "Current" and "New" on row 7.
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(r, 1, 7, " Division : " + p.division + " ");
  put(r, 1, 52, " Price Adjustment ");
  put(r, 6, 2, PadRight("Price Levels ", 22));
  put(r, 6, 25, "Adjust");
  put(r, 6, 32, "Mark %");
  put(r, 6, 39, "        Price            ");
  put(r, 6, 65, "Quantity Break ");
  s.color(cb.colour_text, cb.colour_background);
  put(r, 3, 2, "Product Code ");
  put(r, 3, 30, "Description ");
  put(r, 4, 2, "Supplier     ");
  put(r, 4, 30, "Supplier PN ");
  put(r, 7, 41, "Current");
  put(r, 7, 56, "New");
  put(r, 7, 65, "Current");
  put(r, 7, 75, "New");
  for (int level = 1; level <= kLevels; ++level) put(r, kTableRow + level, 2, kLevelLabels[level - 1]);
}

void ClearItem(Program& p) {
  text_colour(p);
  put(p.r, 3, 17, std::string(12, ' '));
  put(p.r, 3, 44, std::string(35, ' '));
  put(p.r, 4, 17, std::string(6, ' '));
  put(p.r, 4, 44, std::string(12, ' '));
}

// Called before each item, so it leaves the "Adjust" and "Mark %" columns alone: those choices
// stand for the whole run and are cleared by ClearLevelColumns between runs.
void ClearPrices(Program& p) {
  text_colour(p);
  for (int level = 1; level <= kLevels; ++level) {
    const int row = kTableRow + level;
    put(p.r, row, kPriceColumn, std::string(10, ' '));
    put(p.r, row, kNewPriceColumn, std::string(10, ' '));
    put(p.r, row, kBreakColumn, std::string(6, ' '));
    put(p.r, row, kNewBreakColumn, std::string(6, ' '));
  }
}

void ClearLevelColumns(Program& p) {
  text_colour(p);
  for (int level = 1; level <= kLevels; ++level) {
    put(p.r, kTableRow + level, kAdjustColumn, "   ");
    put(p.r, kTableRow + level, kMarkupColumn, std::string(6, ' '));
  }
}


// ---- Start-up ----

void StartUp(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = p.cb;
  StartSteps steps;
  steps.access_code = "ZQPA";
  program_start(r, steps);
  p.browse_prompt = cb.country_code == "B" ? "Enter stock code" : "Enter inventory code";
  p.lines = LoadProductLineList(r, kProductLineFile, kMaxProductLines, ProductLineForm::Record, true).entries;

  FileTable& f = r.files();
  // A shuffle of the index cut short at an item maintenance station is finished before INDEX is read.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  // Opened only after the interrupted shuffle has been finished, which itself works with the
  // inventory file number.
  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  std::string central = "  ";
  if (f.records_in_file(kInventoryFile) > 0)
    central = PadRight(decode_inventory_header(f.read(kInventoryFile, 1)).central_division, 2);
  // Two characters wide, as in the item record and the index key. With a central warehouse the
  // central division takes its place; if that one is not in the table, the user is told and the
  // program goes on.
  p.division = PadRight(cb.division, 2);
  if (cb.central_warehouse == "Y") {
    p.division = central;
    if (!DivisionInTable(cb, central)) ShowMessageAndWait(r, "Your central division is not setup", 24, cb.colour_message);
  }
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  p.index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);
  DrawScreen(p);
}

// RunProgram counts on this not returning: there is no other way out of its loop, and nothing
// after the call guards against an empty index.
[[noreturn]] void Leave(Program& p) {
  leave_to_program(p.r, "MENU", "Returning to " + inventory_word(p.cb) + " management menu. ");
}

// ---- The selection ----

using Move = PromptMove;
Move MoveOf(const Program& p, const std::string& k) { return PromptMoveOf(p.cb, k); }

StepInput IndexSteps(int count) {
  StepInput in;
  in.key_length = static_cast<int>(kIndexKeyLength);
  in.file_number = kIndexFile;
  in.file_count = count;
  return in;
}

// Steps up from the default position, before the first entry, and keeps the code part of the key
// without the division. Blanks come back when no entry is found.
std::string FirstLiveCode(Program& p) {
  StepPositions pos;
  const StepResult s = StepToHigherKey(p.r, IndexSteps(p.index_count), pos);
  return s.from_file ? s.key.substr(0, kIndexCodeKeyLength) : std::string(12, ' ');
}

std::string LastLiveCode(Program& p) {
  StepPositions pos;
  // One place past the last entry, so that the first step down lands on it: with 50 entries the
  // walk starts from 51.
  pos.file_position = static_cast<float>(p.index_count + 1);
  const StepResult s = StepToLowerKey(p.r, IndexSteps(p.index_count), pos);
  return s.from_file ? s.key.substr(0, kIndexCodeKeyLength) : std::string(12, ' ');
}

// A code of the working division at the row and column, its description in the bracket on row 23;
// blank is accepted.
ProductCodeEntryIn CodeEntryAt(Program& p, int row, int column, const std::string& code) {
  ProductCodeEntryIn in;
  in.index_file = kIndexFile;
  in.index_count = p.index_count;
  in.code_row = row;
  in.code_column = column;
  in.description_row = 23;
  in.description_column = 23;
  in.inventory_file = kInventoryFile;
  // Switches of these entry structures are set with -1 for on, here and in the other prompts.
  in.upper_case = -1;
  in.blank_code_ok = -1;
  in.reread_count = -1;
  in.shuffle_overflow_file = kOverflowFile;
  in.division = p.division;
  in.code = code;
  in.browse = ItemListLayout(kInventoryFile, p.division, p.index_count, 0, p.browse_prompt);
  return in;
}

// Prompt 1 or 2: a product code; blank takes the first or the last code of the index.
Move CodePrompt(Program& p, int prompt) {
  Run& r = p.r;
  // Prompts 1 to 4 stand on rows 15 to 18.
  const int row = 14 + prompt;
  const Prompt& pr = kPrompts[static_cast<size_t>(prompt - 1)];
  text_colour(p);
  put(r, row, 5, PadRight(std::string(pr.text) + "?", 70));
  ShowHelpLine(p.r, prompt == 1 ? "Clear any entry, press <enter> for first product."
                      : "Clear any entry, press <enter> for last product.");
  ShowBracket(p.r, 22, 35);
  // A reference into the selection: the entry is kept there directly and is offered again in the
  // next round.
  std::string& code = prompt == 1 ? p.sel.start_code : p.sel.end_code;
  const ProductCodeEntryOut out = EnterProductCode(r, CodeEntryAt(p, row, pr.column, code));
  // Leaving comes before the assignment, so the earlier code stays as it was.
  if (is_exit(p, out.exit_key)) return Move::Leave;
  code = PadRight(out.code, 12).substr(0, 12);
  // A blank is replaced by a real code at once, so the range test in TakesItem needs no special
  // case for an open end.
  if (blank(code)) code = prompt == 1 ? FirstLiveCode(p) : LastLiveCode(p);
  text_colour(p);
  put(r, row, 5,
      PadRight((prompt == 1 ? "Start with product code '" : "Stop with product code '") + code + "'.", 70));
  clear_row(p, 23);
  clear_row(p, 24);
  return MoveOf(p, out.exit_key);
}

// Prompt 3: a product line of the list, a pattern with "?", or blank for all. Anything else is
// asked again, so that no earlier selection is used without being shown.
Move LinePrompt(Program& p) {
  Run& r = p.r;
  const Prompt& pr = kPrompts[2];
  // Blanks mean all lines at this prompt, so that is what is offered when all were chosen before.
  std::string value = p.sel.all_lines ? std::string(3, ' ') : PadRight(p.sel.line, 3);
  for (;;) {
    text_colour(p);
    put(r, 17, 5, PadRight(std::string(pr.text) + "?", 70));
    ShowHelpLine(p.r, "Clear any entry, press <enter> for all product lines.");
    ShowBracket(p.r, 25, 30);
    ListKeyIn in;
    in.list = &p.lines;
    in.count = static_cast<int>(p.lines.size());
    in.rest_row = 23;
    in.rest_column = 26;
    in.entry_row = 17;
    in.entry_column = pr.column;
    in.key_width = 3;
    in.key_length = 3;
    in.upper_case = -1;
    in.blank_ok = -1;
    in.program_code = "ZQPA";
    in.value = value;
    const ListKeyOut out = EnterListKey(r, in);
    if (is_exit(p, out.exit_key)) return Move::Leave;
    value = PadRight(out.value, 3).substr(0, 3);
    std::string echo;
    if (blank(value)) {
      p.sel.all_lines = true;
      echo = "Select all product lines.";
    } else if (out.found || value.find('?') != std::string::npos) {
      p.sel.all_lines = false;
      p.sel.line = value;
      echo = "Select product line '" + value + "'.";
    } else {
      // The refused text stays in value, so the field opens with it again and can be corrected.
      r.kb().bell();
      continue;
    }
    text_colour(p);
    put(r, 17, 5, PadRight(echo, 70));
    clear_row(p, 23);
    clear_row(p, 24);
    return MoveOf(p, out.exit_key);
  }
}

// Prompt 4: a vendor code or pattern, blank for all.
Move VendorPrompt(Program& p) {
  Run& r = p.r;
  const Prompt& pr = kPrompts[3];
  text_colour(p);
  put(r, 18, 5, PadRight(std::string(pr.text) + "?", 70));
  ShowHelpLine(p.r, "Enter vendor code ('?' as wild card), or press <enter> for all.");
  EditFieldIn in;
  in.row = 18;
  in.column = pr.column;
  in.length = 6;
  in.upper_case = -1;
  in.exit_mode = -1;
  in.display_width = 6;
  in.value = p.sel.all_vendors ? "" : p.sel.vendor;
  const EditFieldOut out = EditField(r, in);
  if (is_exit(p, out.exit_key)) return Move::Leave;
  // Padded to the six characters of the comparison in TakesItem. The code is not looked up here;
  // one that no item carries simply selects nothing.
  const std::string value = PadRight(out.value, 6).substr(0, 6);
  p.sel.all_vendors = blank(value);
  p.sel.vendor = value;
  text_colour(p);
  put(r, 18, 5, PadRight(p.sel.all_vendors ? std::string("Select all vendors.")
                                           : "Select items supplied by '" + value + "'.", 70));
  clear_row(p, 24);
  return MoveOf(p, out.exit_key);
}

// The four prompts; false when the user leaves.
bool SelectionWalk(Program& p) {
  // Item maintenance may have merged new keys into the index since the last walk.
  p.index_count = p.r.files().checked_count(kIndexFile, FileTable::CountRule::AtMost);
  for (int row = 15; row <= 18; ++row) clear_row(p, row);
  // All four questions are shown before the first is asked, so the user sees what is to come; each
  // is later overwritten by its answer.
  for (int i = 1; i <= 4; ++i) {
    text_colour(p);
    put(p.r, 14 + i, 5, PadRight(std::string(kPrompts[static_cast<size_t>(i - 1)].text) + "?", 70));
  }
  // An answer other than "Y" starts again at the first prompt, with the values just entered as
  // defaults.
  for (;;) {
    int i = 1;
    while (i <= 4) {
      Move m = i <= 2 ? CodePrompt(p, i) : i == 3 ? LinePrompt(p) : VendorPrompt(p);
      switch (m) {
        case Move::Leave: return false;
        // Going back from the first prompt stays on it.
        case Move::Previous: i = std::max(i - 1, 1); break;
        case Move::Next: ++i; break;
        case Move::First: i = 1; break;
        // The jump goes straight to the vendor prompt; prompts passed over keep what the selection
        // already holds.
        case Move::Last: i = 4; break;
      }
    }
    std::string answer;
    int column = 0;
    AskYesNo(p.r, "Are the above correct", 23, column, 1, answer, 0);
    if (answer == "Y") return true;
  }
}

// ---- The adjustment run ----

// Walks the levels (with the base level passed over) for the chosen flags; the answer to the
// question "Is the above correct" decides whether to walk again.
void ChooseLevels(Program& p, int option) {
  Run& r = p.r;
  // 0 for an option without a base level, which equals no level, so nothing is passed over then.
  const int base = BaseLevel(option);
  for (int level = 1; level <= kLevels; ++level) {
    // Flags of the run before are dropped. The base level is not asked about and so stays off: the
    // price that the others are computed from does not move.
    p.levels[static_cast<size_t>(level)].adjust = false;
    text_colour(p);
    put(r, kTableRow + level, kAdjustColumn, "No ");
  }
  // Gives the next level in the direction, or 0 or 6 when it runs off the table. Based on list,
  // step(0, 1) passes over level 1 and gives 2; based on break 4, step(6, -1) gives 4.
  auto step = [&](int from, int dir) {
    int k = from + dir;
    while (k >= 1 && k <= kLevels && k == base) k += dir;
    return k;
  };
  const int first = step(0, 1), last = step(kLevels + 1, -1);
  for (;;) {
    int level = first;
    while (level >= 1 && level <= kLevels) {
      Level& lv = p.levels[static_cast<size_t>(level)];
      EditFieldIn in;
      in.row = kTableRow + level;
      in.column = kAdjustColumn;
      in.length = 1;
      in.upper_case = -1;
      in.yes_no = -1;
      in.exit_mode = -1;
      in.display_width = 3;
      in.value = lv.adjust ? "Y" : "N";
      const EditFieldOut out = EditField(r, in);
      // The answer is taken before the exit key is looked at. That key only ends the walk and
      // leads to the question below; it does not undo the flags.
      lv.adjust = out.value == "Y";
      text_colour(p);
      put(r, in.row, kAdjustColumn, lv.adjust ? "Yes" : "No ");
      if (is_exit(p, out.exit_key)) break;
      if (is_key(out.exit_key, p.cb.key_up)) {
        const int prev = step(level, -1);
        // At the first level that may be chosen there is nowhere to go up to, so the cursor stays.
        if (prev >= 1) level = prev;
      } else if (is_key(out.exit_key, p.cb.key_first_field)) {
        level = first;
      } else if (is_key(out.exit_key, p.cb.key_last_field)) {
        level = last;
      } else {
        level = step(level, 1);
      }
    }
    std::string answer;
    int column = 0;
    AskYesNo(r, "Is the above correct", 24, column, 1, answer, 0);
    if (answer == "Y") return;
  }
}

// The mark-up of every chosen level, within its limits.
void EnterMarkups(Program& p) {
  Run& r = p.r;
  // Only the chosen levels are listed, so the cursor keys move over positions in this list and
  // need not pass over the others.
  std::vector<int> chosen;
  for (int level = 1; level <= kLevels; ++level) {
    Level& lv = p.levels[static_cast<size_t>(level)];
    // Every run starts at 0 percent; a mark-up left at 0 sets the new price to the base itself.
    lv.markup = 0;
    text_colour(p);
    put(r, kTableRow + level, kMarkupColumn, lv.adjust ? FormatMask(kMarkupMask, 0) : std::string(6, ' '));
    if (lv.adjust) chosen.push_back(level);
  }
  const int n = static_cast<int>(chosen.size());
  for (;;) {
    int i = 0;
    while (i >= 0 && i < n) {
      ShowHelpLine(p.r, "Enter mark-up percentage");
      const int level = chosen[static_cast<size_t>(i)];
      Level& lv = p.levels[static_cast<size_t>(level)];
      // A mark-up of 0 opens as an empty field, ready for typing.
      std::string text = lv.markup == 0 ? std::string() : DoubleToText5(lv.markup, 6);
      EditFieldOut out;
      for (;;) {
        EditFieldIn in;
        in.row = kTableRow + level;
        in.column = kMarkupColumn;
        in.length = 6;
        in.numeric = -1;
        in.exit_mode = -1;
        in.display_width = 6;
        in.value = text;
        out = EditField(r, in);
        // The exit key is examined only after this loop, so even on leaving the figure must lie
        // within the limits. A refused entry opens the field again with the value it had before.
        if (MarkupTaken(TextToNumber(out.value))) break;
        r.kb().bell();
      }
      lv.markup = TextToNumber(out.value);
      text_colour(p);
      put(r, kTableRow + level, kMarkupColumn, FormatMask(kMarkupMask, lv.markup));
      if (is_exit(p, out.exit_key)) break;
      // Up on the first chosen level stays there, while moving on from the last one ends the walk.
      if (is_key(out.exit_key, p.cb.key_up)) i = std::max(i - 1, 0);
      else if (is_key(out.exit_key, p.cb.key_first_field)) i = 0;
      else if (is_key(out.exit_key, p.cb.key_last_field)) i = n - 1;
      else ++i;
    }
    std::string answer;
    int column = 0;
    AskYesNo(r, "Is the above correct", 24, column, 1, answer, 0);
    // With any other answer the levels are walked again, each showing the mark-up just entered.
    if (answer == "Y") return;
  }
}

// Decides on one index entry and its item. The division is not tested, so a code held in divisions
// 01 and 02 is taken once for each.
bool TakesItem(const Program& p, const std::string& key_code, const ItemRecord& it) {
  const std::string code = PadRight(it.product_code, 12);
  // Only through the item's own key: an alias entry, live or stale, would bring it back again.
  if (PadRight(key_code, 12) != code) return false;
  // Both ends belong to the range. The comparison is one of text, not of numbers: "A10" comes
  // before "A9". A start after the end selects nothing.
  if (code < p.sel.start_code || code > p.sel.end_code) return false;
  if (!p.sel.all_lines && !MatchesSelection(p.sel.line, it.product_line, 3)) return false;
  if (!p.sel.all_vendors && !MatchesSelection(p.sel.vendor, it.vendor_code, 6)) return false;
  return true;
}

// A number entered within its limits; false when key_exit ends the run.
bool EnterNumber(Program& p, int row, int column, int width, double low, double high, double& value) {
  // The text is set once, so after a refused number the field shows the original value again.
  std::string text = value == 0 ? std::string() : DoubleToText5(value, width);
  for (;;) {
    EditFieldIn in;
    in.row = row;
    in.column = column;
    in.length = width;
    in.numeric = -1;
    in.exit_mode = -1;
    in.display_width = width;
    in.value = text;
    const EditFieldOut out = EditField(p.r, in);
    // Checked before the number is read, so leaving keeps the caller's value untouched.
    if (is_exit(p, out.exit_key)) return false;
    const double v = TextToNumber(out.value);
    // Unlike the mark-up, both limits are allowed here: a price of 0 and one of 9999999.99 are
    // taken.
    if (v >= low && v <= high) {
      value = RoundDouble(v, 4);
      return true;
    }
    p.r.kb().bell();
  }
}

// The callers end the run only on Cancelled; after the other two they go on with the next item.
enum class ItemOutcome { Written, Unchanged, Cancelled };

// Steps 7 to 10 for one taken item.
ItemOutcome AdjustItem(Program& p, int option, int32_t record, const ItemRecord& it) {
  Run& r = p.r;
  ClearPrices(p);
  text_colour(p);
  put(r, 3, 17, PadRight(it.product_code, 12));
  put(r, 3, 44, PadRight(it.description, 35));
  put(r, 4, 17, PadRight(it.vendor_code, 6));
  put(r, 4, 44, PadRight(it.vendor_product_code, 12));
  bool any_change = false;
  for (int level = 1; level <= kLevels; ++level) {
    Level& lv = p.levels[static_cast<size_t>(level)];
    // Old and new start equal for every level, chosen or not, so a level that is passed over still
    // holds the item's own values.
    lv.price = lv.new_price = LevelPrice(it, level);
    lv.brk = lv.new_break = LevelBreak(it, level);
    // The levels are shared by all items, so a flag left from the item before would have this one
    // written where it has no base.
    lv.changed = false;
  }
  for (int level = 1; level <= kLevels; ++level) {
    Level& lv = p.levels[static_cast<size_t>(level)];
    if (!lv.adjust) continue;
    const int row = kTableRow + level;
    text_colour(p);
    put(r, row, kPriceColumn, FormatMask(kPriceMask, lv.price));
    if (option == kManual) {
      // Cancelling returns before the write below, so prices already typed for other levels of
      // this item are dropped too.
      if (!EnterNumber(p, row, kNewPriceColumn, 10, 0, 9999999.99, lv.new_price)) return ItemOutcome::Cancelled;
      text_colour(p);
      put(r, row, kNewPriceColumn, FormatMask(kPriceMask, lv.new_price));
      if (level >= 2) {
        put(r, row, kBreakColumn, FormatMask(kBreakMask, lv.brk));
        // EnterNumber works on a double while the break is a float, so the value passes through a
        // local variable.
        double brk = lv.new_break;
        if (!EnterNumber(p, row, kNewBreakColumn, 6, 0, 999999, brk)) return ItemOutcome::Cancelled;
        lv.new_break = static_cast<float>(brk);
        text_colour(p);
        put(r, row, kNewBreakColumn, FormatMask(kBreakMask, lv.new_break));
      }
      // In manual mode a chosen level counts as changed even when the value was left as it was.
      lv.changed = any_change = true;
    } else {
      const std::optional<double> base = MarkupBase(option, it, level);
      // Without a base this level keeps its price: only the current one is shown, and a later
      // level may still be changed.
      if (!base) continue;
      lv.new_price = MarkedUpPrice(lv.markup, *base);
      put(r, row, kNewPriceColumn, FormatMask(kPriceMask, lv.new_price));
      lv.changed = any_change = true;
    }
  }
  if (!any_change) return ItemOutcome::Unchanged;

  // Taken from the item as it was shown, for comparison with the record as it is read for writing.
  const std::string code = PadRight(it.product_code, 12), division = PadRight(it.division, 2);
  ChangeItemRecord(r, kInventoryFile, record, [&](std::string& rec) {
    // The item read again under the lock must still be this one.
    if (codec::get_text(rec, 0, 12) != code || codec::get_text(rec, 12, 2) != division) return false;
    // Byte offsets by level, worked out from the record layout at compile time. Element 0 only
    // fills the place; in the break table element 1 does too, which is why breaks are written from
    // level 2 on.
    static constexpr std::array<size_t, kLevels + 1> kPriceAt = {
        0,
        field_spec(kItemRecordFields, "list_price").offset,
        field_spec(kItemRecordFields, "price_1").offset,
        field_spec(kItemRecordFields, "price_2").offset,
        field_spec(kItemRecordFields, "price_3").offset,
        field_spec(kItemRecordFields, "price_4").offset,
    };
    static constexpr std::array<size_t, kLevels + 1> kBreakAt = {
        0,
        0,
        field_spec(kItemRecordFields, "qty_break_1").offset,
        field_spec(kItemRecordFields, "qty_break_2").offset,
        field_spec(kItemRecordFields, "qty_break_3").offset,
        field_spec(kItemRecordFields, "qty_break_4").offset,
    };
    for (int level = 1; level <= kLevels; ++level) {
      const Level& lv = p.levels[static_cast<size_t>(level)];
      // Only the changed fields are put into the record just read, so stock or other fields
      // altered at another station while the user was typing are kept.
      if (!lv.changed) continue;
      codec::put_f64(rec, kPriceAt[static_cast<size_t>(level)], lv.new_price);
      // A mark-up leaves the breaks as another station may have set them meanwhile.
      if (option == kManual && level >= 2) codec::put_f32(rec, kBreakAt[static_cast<size_t>(level)], lv.new_break);
    }
    return true;
  });
  return ItemOutcome::Written;
}

// Entries before the first entry of the code, and entries up to its last one: a code stands
// once in each division that holds it.
int32_t EntriesBelow(Program& p, int count, const std::string& code) {
  // Zero bytes for the division sort before any real one, so the search meets the first entry of
  // the code. Record 1 is the header, so a key found at record 5 is entry 4, with 5 - 2 = 3
  // entries before it.
  if (count <= 0) return 0;
  const IndexSearchResult s =
      FindIndexEntry(p.r, {static_cast<int>(kIndexKeyLength), 0, count, kIndexFile, code + std::string(2, '\0')});
  return std::max(s.record_number - (s.found ? 2 : 1), 0);
}
int32_t EntriesUpTo(Program& p, int count, const std::string& code) {
  // The highest bytes for the division sort after any real one, so the search ends behind the last
  // entry of the code. When divisions 01 and 02 of a code are records 5 and 6, the result is 6 - 1
  // = 5.
  if (count <= 0) return 0;
  const IndexSearchResult s =
      FindIndexEntry(p.r, {static_cast<int>(kIndexKeyLength), 0, count, kIndexFile, code + std::string(2, '\xff')});
  return std::max(s.record_number - 1, 0);
}

void WalkSelection(Program& p, int option) {
  Run& r = p.r;
  flush_screen_now(r);
  // The count as it stands now: item maintenance may have merged new keys in meanwhile.
  const int count = r.files().checked_count(kIndexFile, FileTable::CountRule::AtMost);
  const int32_t start = EntriesBelow(p, count, p.sel.start_code);
  const int32_t end = EntriesUpTo(p, count, p.sel.end_code);
  StepPositions pos;
  // The position counts the entries already passed: with 3 below the start code, the first step up
  // gives entry 4.
  pos.file_position = static_cast<float>(start);
  const StepInput in = IndexSteps(count);
  // An index rewritten by a shuffle meanwhile may offer an entry again: an item is adjusted once.
  std::unordered_set<int32_t> done;
  for (;;) {
    const StepResult s = StepToHigherKey(r, in, pos);
    // Ends when the index has no higher key or when the entry reached lies after the last one of
    // the end code.
    if (!s.from_file || pos.file_position > static_cast<float>(end)) return;
    if (!LiveItemPointer(r, kIndexFile, kInventoryFile, s.record_pointer)) continue;
    ItemRecord it;
    if (done.count(s.record_pointer) != 0 || !ReadLiveItem(r, kInventoryFile, s.record_pointer, &it)) continue;
    if (!TakesItem(p, s.key.substr(0, kIndexCodeKeyLength), it)) continue;
    // Marked only once the item is taken. Marking it earlier would let an alias entry that comes
    // first shut out the item's own key.
    done.insert(s.record_pointer);
    if (AdjustItem(p, option, s.record_pointer, it) == ItemOutcome::Cancelled) return;
  }
}

// Reached only for the manual option. No list of finished items is kept here, so the same code can
// be entered and adjusted again.
void OneCodeAtATime(Program& p, int option) {
  Run& r = p.r;
  for (;;) {
    text_colour(p);
    put(r, 17, 15, "Enter product code (<esc> to exit): ");
    ShowBracket(p.r, 22, 35);
    const ProductCodeEntryOut out = EnterProductCode(r, CodeEntryAt(p, 17, 51, std::string(12, ' ')));
    clear_row(p, 17);
    clear_row(p, 23);
    // A blank code ends the run just as the exit key does.
    if (is_exit(p, out.exit_key) || blank(out.code)) return;
    if (!out.found) {
      r.kb().bell();
      continue;
    }
    if (!LiveItemPointer(r, kIndexFile, kInventoryFile, out.item_record)) continue;
    ItemRecord it;
    // The selection still applies: a code outside the range, line or vendor chosen before is
    // refused with the bell.
    if (!ReadLiveItem(r, kInventoryFile, out.item_record, &it) || !TakesItem(p, out.code, it)) {
      r.kb().bell();
      continue;
    }
    if (AdjustItem(p, option, out.item_record, it) == ItemOutcome::Cancelled) return;
  }
}

void AdjustmentRun(Program& p) {
  Run& r = p.r;
  PickOptionsIn in;
  in.row = 5;
  in.column = 20;
  in.title = "O P T I O N S";
  in.options.assign(kOptions.begin(), kOptions.end());
  in.count = static_cast<int>(in.options.size());
  const PickOptionsOut picked = PickOptions(r, in);
  // The answers of the selection make room here, since rows 15 and 17 are used again for the
  // questions that follow.
  for (int row = 15; row <= 18; ++row) clear_row(p, row);
  const int option = picked.choice;
  // Without a valid choice the run ends and the main loop returns to the selection.
  if (option < kManual || option > kBasedOnBreak4) return;
  // Mark-ups go through the whole selection; only the manual option offers single codes instead.
  bool walk = true;
  if (option == kManual) {
    std::string answer;
    int column = 10;
    AskYesNo(r, "Would you like to scroll through the items", 15, column, 1, answer, 0);
    walk = answer == "Y";
  }
  ChooseLevels(p, option);
  clear_row(p, 24);
  bool any = false;
  for (int level = 1; level <= kLevels; ++level) any = any || p.levels[static_cast<size_t>(level)].adjust;
  // With no level chosen there is nothing to change, so neither mark-ups nor items are asked for.
  if (!any) return;
  if (option != kManual) EnterMarkups(p);
  clear_row(p, 24);
  if (walk)
    WalkSelection(p, option);
  else
    OneCodeAtATime(p, option);
}

void RunProgram(Program& p) {
  StartUp(p);
  if (p.index_count == 0) {
    ShowMessageAndWait(p.r, "The inventory file is empty.", 24, p.cb.colour_message);
    Leave(p);
  }
  // One round is one selection and one run. The screen fields are cleared, but the selection stays
  // in the program object as the default for the next round.
  for (;;) {
    ClearItem(p);
    ClearPrices(p);
    ClearLevelColumns(p);
    if (!SelectionWalk(p)) Leave(p);
    AdjustmentRun(p);
  }
}

}  // namespace

}  // namespace zqpa

void run_zqpa(ContextBlock& cb, Station& st) {
  // The run must be made first and outlive the program, which keeps references to it and to its
  // context block.
  Run r(cb, st, "ZQPA");
  zqpa::Program p(r);
  zqpa::RunProgram(p);
}

}  // namespace cvx
