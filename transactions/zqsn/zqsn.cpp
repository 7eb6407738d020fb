/*
 * Lets the user choose a division and an item, then add, change or delete its serial numbers on a
 * form of fields 3 to 13. run_zqsn calls start, which opens the files and finishes a left step,
 * and then menu_loop, which leads to setup_screen. There the chosen item, its numbers and the form
 * are set up in Program's members, which entry_form, save and duplicates share. Writes to the
 * register go through AddNumber, ChangeNumber and DeleteNumber; their Outcome decides whether the
 * list in memory follows or the user gets a message.
 */
#include "transactions/zqsn/zqsn.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_history.h"
#include "lib/data/item_records.h"
#include "lib/data/product_index.h"
#include "lib/data/serial_file.h"
#include "lib/data/serial_site.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"
#include "lib/screen/program_menu.h"
#include "lib/screen/prompt_rows.h"
#include "transactions/zqsn/register.h"

namespace cvx {

CVX_PROGRAM("ZQSN", run_zqsn);

namespace zqsn {

// The last character of an entry is a mark and is not shown: '+' joins the next entry, anything
// else ends the text. So {"One +", "two."} read from 0 gives "One two". An empty entry, or the end
// of the table, stops the joining and returns what has been gathered, which may be empty.
std::string HelpTextAt(const std::vector<std::string>& table, size_t i) {
  std::string text;
  for (; i < table.size(); ++i) {
    const std::string& t = table[i];
    if (t.empty()) break;
    text += t.substr(0, t.size() - 1);
    if (t.back() != '+') break;
  }
  return text;
}

// Centres a text on 79 columns, with halves going to the even column. A length of 25 gives 54 / 2
// + 1 = 28, a length of 38 gives 21.5 and so 22, and 40 gives 20.5 and so 20. A text too wide for
// the row starts at column 1.
int HelpColumn(size_t length) {
  const double at = (79.0 - static_cast<double>(length)) / 2.0 + 1.0;
  // nearbyint follows the current rounding mode, so the mode is set for this one call and then put
  // back for the rest of the program.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double col = std::nearbyint(at);
  std::fesetround(mode);
  return std::max(1, static_cast<int>(col));
}

// A '|' splits the text over rows 23 and 24; without one it stands on row 24. Both parts start in
// the same column, worked out from the longer. An empty text returns false with the screen
// untouched, and entry_form then has nothing to clear.
bool ShowHelpText(Run& r, const std::string& text) {
  if (text.empty()) return false;
  Screen& s = r.scr();
  const size_t bar = text.find('|');
  const std::string first = bar == std::string::npos ? std::string() : text.substr(0, bar);
  const std::string second = bar == std::string::npos ? text : text.substr(bar + 1);
  const int col = HelpColumn(std::max(first.size(), second.size()));
  ClearRow(r, 23);
  ClearRow(r, 24);
  s.color_fg(r.cb.colour_foreground);
  if (bar != std::string::npos) PutText(r, 23, col, first);
  PutText(r, 24, col, second);
  s.color_fg(r.cb.colour_text);
  return true;
}

namespace {

constexpr int kFirstField = 3, kLastField = 13;
constexpr int kValueColumn = 42;

// Fields 3 to 13 of the entry form.
const FieldDescriptor kFields[] = {
    {4, kValueColumn, 12, -1, 0, 0, 0, -1, 12, "", ""},           // serial number
    {5, kValueColumn, 35, 0, 0, 0, 0, -1, 35, "", ""},            // description
    {6, kValueColumn, 3, -1, 0, 0, 0, -1, 3, "", ""},             // country of origin
    {7, kValueColumn, 6, -1, 0, 0, 0, -1, 6, "", ""},             // vendor code
    {8, kValueColumn, 12, -1, 0, 0, 0, -1, 12, "", ""},           // vendor product code
    {9, kValueColumn, 4, 0, -1, 0, 0, -1, 4, "I", "####"},        // days before expiring
    {10, kValueColumn, 6, 0, 0, 0, 0, -1, 8, "date", ""},         // expiry date
    {11, kValueColumn, 6, 0, 0, 0, 0, -1, 6, "", ""},             // bin location
    {12, kValueColumn, 8, 0, -1, 0, 0, -1, 8, "S", "#####.##"},   // quantity received
    {13, kValueColumn, 10, 0, -1, 0, 0, -1, 10, "D", "#######.##"},  // cost
    {14, kValueColumn, 6, 0, 0, 0, 0, -1, 8, "date", ""},         // date received
};
// Takes 3 to 13: field 3 is kFields[0] and field 13 is kFields[10].
const FieldDescriptor& field(int no) { return kFields[no - kFirstField]; }

// The order must follow kFields: label i is drawn on row 4 + i, which is the row of field i + 3.
const char* const kLabels[] = {"Serial Number/Lot Number", "Description", "Country of origin", "Vendor code",
                               "Vendor product code", "Number of days before expiring", "Expiry date",
                               "Bin Location", "Quantity received", "Cost", "Date received"};

// The help table, one entry a field from field 3.
const std::vector<std::string> kHelp = {
    "", "", "Enter 'U'SA or 'C'anadian.", "", "", "Enter number of days the product expires or out of warranty.",
    "Enter the date the product expires or out of warranty.", "", "", "", ""};

const char* const kDivisionHeading = "Division   ";
const char* const kCodeHeading = "Inventory Code             ";

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}
// An empty code stands for a key that is not set up. Without the first test it would match the
// empty key that a plain <enter> returns.
bool is(const std::string& key, const std::string& code) { return !code.empty() && key == code; }

// A number that may not be given: blank or one of the two markers.
bool unusable_number(const std::string& n) {
  // The markers are 12 characters wide, so a shorter entry is padded before it is compared.
  const std::string p = PadRight(n, 12);
  return blank(p) || p == kDeletedSerialNumber || p == "************";
}

// The form's values, fields 3 to 13.
struct Form {
  SerialNumberRecord rec;  // serial_number .. date_received
  bool chosen = false;     // a number is chosen (new or on file)
  // Sends save to AddNumber instead of ChangeNumber, and opens fields 11 and 13.
  bool is_new = false;
  int32_t record = 0;      // the number's record when it is on file
};

class Program {
 public:
  explicit Program(Run& r) : r_(r), cb_(r.cb) {}

  void start();
  void menu_loop();

 private:
  // ---- Screen ----
  void draw_panel();
  void show_heading(int column, const std::string& text);
  void show_value(int no);
  void show_all();

  // ---- Set-up screen ----
  bool choose_division();
  bool choose_item();
  void setup_screen();

  // ---- Entry form ----
  void defaults(int from);
  bool skipped(int no) const;
  std::string enter_field(int no);
  std::string enter_number();
  bool ask_new_number(std::string* number, int row);
  bool entry_form();
  void save();
  void duplicates();
  std::string prompt_on_row_24(const std::string& prompt, int column, int length, bool numeric,
                               const std::string& value);
  void tell(Outcome o);
  bool ask(const std::string& question, int row);

  Run& r_;
  ContextBlock& cb_;
  std::vector<std::string> divisions_;
  int index_count_ = 0;
  std::string division_;
  std::string code_;
  int32_t item_record_ = 0;
  ItemRecord item_;
  // Read anew for each item in setup_screen and kept in step by hand in between: a deletion erases
  // its entry, and a saved number is put at the end, out of order. The on-file test in
  // ask_new_number relies on it.
  std::vector<NumberEntry> numbers_;
  std::vector<std::string> list_;
  Form form_;
};

void Program::start() {
  StartSteps steps;
  steps.access_code = "ZQSN";
  program_start(r_, steps);
  // The two forms share INSERIAL's name: the register must never meet a grid site's movements.
  if (SiteSerialForm(r_) != SerialForm::Register) {
    r_.kb().bell();
    ShowMessageAndWait(r_, "This site keeps serial and lot grids, not the serial number register.", 23,
                       cb_.colour_message);
    leave_to_program(r_, "MENU", "Returning to inventory menu. Please wait ...");
  }
  // The division table is read through file number 2 before INDEX is opened on the same number, so
  // this has to come first.
  divisions_ = LoadDivisionTable(r_, kIndexFile, 31);
  FileTable& f = r_.files();
  // A shuffle cut short is finished before INDEX is opened and its count is checked; the count and
  // codes read below then belong to a complete index.
  FinishInterruptedShuffle(r_, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb_, "INDEX"), kIndexRecordLength);
  index_count_ = std::max(f.checked_count(kIndexFile, FileTable::CountRule::AtMost), 0);
  f.open(kInventoryFile, DataFileName(cb_, "INVENTOR"), kItemRecordLength);
  OpenSerialFile(r_, kSerialFile, SerialForm::Register);
  f.open(kHistoryFile, DataFileName(cb_, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  // This has to wait until the four files are open, and it comes before the menu so that the user
  // starts on a finished register.
  for (const std::string& note : FinishLeftStep(r_)) {
    r_.kb().bell();
    ShowMessageAndWait(r_, note, 23, cb_.colour_message);
  }
  division_ = PadRight(cb_.division, 2);
}

void Program::menu_loop() {
  ProgramMenuIn menu;
  menu.count = 2;
  menu.title = "Serial Inventory";
  menu.actions = {"Set up serial inventory", "Return to the inventory menu"};
  for (;;) {
    r_.scr().color(cb_.colour_text, cb_.colour_background);
    r_.scr().cls();
    const ProgramMenuOut out = RunProgramMenu(r_, menu);
    if (out.key == cb_.key_exit || out.choice == "2" || out.choice == "M") break;
    if (out.choice == "1") {
      // menu lives outside the loop, so the choice set here is still in it when the menu is shown
      // again.
      menu.choice = "1";
      setup_screen();
    }
  }
  leave_to_program(r_, "MENU", "Returning to inventory menu. Please wait ...");
}

// ---- Screen ----

void Program::show_heading(int column, const std::string& text) {
  Screen& s = r_.scr();
  s.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
  PutText(r_, 1, column, text);
  s.color(cb_.colour_text, cb_.colour_background);
}

void Program::draw_panel() {
  Screen& s = r_.scr();
  s.color(cb_.colour_text, cb_.colour_background);
  s.cls();
  show_heading(2, std::string(" ") + kDivisionHeading + " ");
  show_heading(77 - static_cast<int>(std::string(kCodeHeading).size()), std::string(" ") + kCodeHeading + " ");
  // The frame pieces are strings, not single characters, so they are joined one by one. A row is 1
  // + 38 + 1 + 38 + 1 = 79 columns wide, which puts the junctions at column 40 in line with the
  // middle bar.
  auto repeat = [](const std::string& c, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += c;
    return out;
  };
  s.color_fg(cb_.colour_frame);
  PutText(r_, 3, 1, cb_.box_top_left + repeat(cb_.box_horizontal, 38) + cb_.box_junctions[0] +
                        repeat(cb_.box_horizontal, 38) + cb_.box_top_right);
  for (int row = 4; row <= 14; ++row) {
    PutText(r_, row, 1, cb_.box_vertical);
    PutText(r_, row, 40, cb_.box_vertical);
    PutText(r_, row, 79, cb_.box_vertical);
  }
  PutText(r_, 15, 1, cb_.box_bottom_left + repeat(cb_.box_horizontal, 38) + cb_.box_junctions[2] +
                         repeat(cb_.box_horizontal, 38) + cb_.box_bottom_right);
  s.color_fg(cb_.colour_text);
  for (int i = 0; i < 11; ++i) PutText(r_, 4 + i, 3, kLabels[i]);
}

// A zero number or a blank date is shown as an empty field. The text is padded to the display
// width so that a shorter value wipes out the longer one it replaces.
void Program::show_value(int no) {
  const FieldDescriptor& d = field(no);
  const SerialNumberRecord& v = form_.rec;
  std::string text;
  switch (no) {
    case 3: text = v.serial_number; break;
    case 4: text = v.description; break;
    case 5: text = v.country_of_origin; break;
    case 6: text = v.vendor_code; break;
    case 7: text = v.vendor_product_code; break;
    case 8: text = v.days_to_expiry == 0 ? std::string() : FormatMask(d.mask, v.days_to_expiry); break;
    case 9: text = blank(v.expiry_date) ? std::string() : DottedDate(v.expiry_date); break;
    case 10: text = v.bin_location; break;
    case 11: text = v.quantity == 0 ? std::string() : FormatMask(d.mask, v.quantity); break;
    case 12: text = v.cost == 0 ? std::string() : FormatMask(d.mask, v.cost); break;
    case 13: text = blank(v.date_received) ? std::string() : DottedDate(v.date_received); break;
  }
  r_.scr().color(cb_.colour_text, cb_.colour_background);
  PutText(r_, d.row, d.column, PadRight(text, d.display_width));
}

void Program::show_all() {
  for (int no = kFirstField; no <= kLastField; ++no) show_value(no);
}

// ---- Set-up screen ----

bool Program::choose_division() {
  if (divisions_.size() == 1) {
    division_ = PadRight(divisions_[0].substr(0, 2), 2);
  } else {
    ClearRow(r_, 23);
    PutText(r_, 23, 15, "Enter division:    -");
    for (;;) {
      ListKeyIn in;
      in.list = &divisions_;
      in.count = static_cast<int>(divisions_.size());
      in.rest_row = 23;
      in.rest_column = 36;
      in.entry_row = 23;
      in.entry_column = 31;
      in.upper_case = -1;
      in.blank_ok = -1;
      in.program_code = "ZQSN";
      in.value = division_;
      const ListKeyOut out = EnterListKey(r_, in);
      if (IsExitKey(cb_, out.exit_key)) return false;
      // A blank entry means the division of the context block. One that is not in the list falls
      // through both tests and is asked for again, while an exit key sends setup_screen back to
      // the menu.
      if (blank(out.value)) {
        division_ = PadRight(cb_.division, 2);
        break;
      }
      if (out.found) {
        division_ = PadRight(out.value, 2);
        break;
      }
    }
    ClearRow(r_, 23);
  }
  // The heading begins with a blank at column 2, so its letters start at 3. "Division" and one
  // blank take 9 columns, which puts the value at 12.
  show_heading(3 + 9, division_);
  return true;
}

bool Program::choose_item() {
  ClearRow(r_, 23);
  PutText(r_, 23, 5, "Enter product code:              -");
  const std::string prompt = "Enter inventory code";
  for (;;) {
    ProductCodeEntryIn in;
    in.index_file = kIndexFile;
    in.index_count = index_count_;
    in.code_row = 23;
    in.code_column = 25;
    in.description_row = 23;
    in.description_column = 40;
    in.inventory_file = kInventoryFile;
    in.description_offset = 14;
    in.upper_case = -1;
    // A code added or shuffled in by another station since start-up is still found.
    in.reread_count = 1;
    in.shuffle_overflow_file = kOverflowFile;
    in.division = division_;
    in.code = code_;
    in.program_code = "ZQSN";
    in.browse = ItemListLayout(kInventoryFile, division_, index_count_, 0, prompt);
    const ProductCodeEntryOut out = EnterProductCode(r_, in);
    // Kept even when the entry is left or refused, so the next prompt starts with the code last
    // typed.
    code_ = out.code;
    if (IsExitKey(cb_, out.exit_key)) return false;
    // Record 1 is not an item, hence the test for more than 1. ReadLiveItem must succeed too, as
    // it fills item_ for the defaults of the form; otherwise the code is asked for again.
    if (out.found && out.item_record > 1 && ReadLiveItem(r_, kInventoryFile, out.item_record, &item_)) {
      item_record_ = out.item_record;
      break;
    }
  }
  // The entry may have met codes added by other stations, so the next search starts from the
  // larger count. It does not go down.
  index_count_ = std::max(index_count_, static_cast<int>(r_.files().count(kIndexFile)));
  ClearRow(r_, 23);
  show_heading(77 - static_cast<int>(std::string(kCodeHeading).size()) + 16, PadRight(item_.product_code, 12));
  return true;
}

void Program::setup_screen() {
  for (;;) {
    draw_panel();
    if (!choose_division()) return;
    if (!choose_item()) return;
    numbers_ = ItemNumbers(r_, item_record_);
    // Clears chosen and is_new from the item before; otherwise a form confirmed without a number
    // could be saved with the old one.
    form_ = Form{};
    if (entry_form()) {
      save();
      if (form_.chosen) duplicates();
    }
  }
}

// ---- Entry form ----

// Fields from `from` to 13 given their defaults.
void Program::defaults(int from) {
  SerialNumberRecord& v = form_.rec;
  // This is the one place where from matters: 3 blanks the number as well, 4 keeps it. Fields 4 to
  // 13 get their defaults in either case, with a quantity of 1 and the item's layer 1 cost.
  if (from <= 3) v.serial_number = std::string(12, ' ');
  v.description = PadRight(item_.description, 35);
  v.country_of_origin = PadRight(cb_.country_code, 3);
  v.vendor_code = PadRight(item_.vendor_code, 6);
  v.vendor_product_code = PadRight(item_.vendor_product_code, 12);
  v.days_to_expiry = 0;
  v.expiry_date = std::string(6, ' ');
  v.bin_location = PadRight(item_.bin_location, 6);
  v.quantity = 1;
  v.cost = TextToNumber(NumberText(item_.cost_1, 15).substr(1));
  v.date_received = PadRight(cb_.accounting_date, 6);
}

// A positive number of days takes the place of the expiry date: with 30 in field 8 the cursor goes
// from 8 to 10. Quantity and date received are open for a new number and passed over for one on
// file.
bool Program::skipped(int no) const {
  if (no == 9) return form_.rec.days_to_expiry > 0;
  if (no == 11 || no == 13) return !form_.is_new;
  return false;
}

bool Program::ask(const std::string& question, int row) {
  int column = 0;
  std::string answer;
  AskYesNo(r_, question, row, column, 1, answer, 0);
  ClearRow(r_, row);
  return answer == "Y";
}

// A new number typed at row 23 (12 characters, capitals): false when left with a key.
bool Program::ask_new_number(std::string* number, int row) {
  ClearRow(r_, row);
  PutText(r_, row, 24, "Enter new serial number:");
  std::string value(12, ' ');
  for (;;) {
    EditFieldIn in;
    in.row = row;
    in.column = 49;
    in.length = 12;
    in.upper_case = -1;
    in.exit_mode = -1;
    in.display_width = 12;
    in.value = value;
    const EditFieldOut out = EditField(r_, in);
    value = PadRight(out.value, 12);
    if (IsExitKey(cb_, out.exit_key)) return false;
    if (!out.exit_key.empty()) continue;
    // END counts as a successful entry here, and both callers treat it as leaving. It is tested
    // before the other checks, so END cannot become a serial number through this prompt.
    if (value == "END         ") {
      *number = value;
      return true;
    }
    // This looks at the list in memory. A number added meanwhile at another station passes here
    // and is refused by AddNumber when it is saved.
    const bool on_file = std::any_of(numbers_.begin(), numbers_.end(),
                                     [&](const NumberEntry& e) { return e.number() == value; });
    if (on_file) {
      r_.kb().bell();
      ClearRow(r_, 24);
      r_.scr().color_fg(cb_.colour_message);
      PutText(r_, 24, CenteredColumnBlanks(30) + 1, "Serial number already on file.");
      r_.scr().color_fg(cb_.colour_text);
      continue;
    }
    if (unusable_number(value)) {
      r_.kb().bell();
      continue;
    }
    *number = value;
    return true;
  }
}

std::string Program::enter_number() {
  const FieldDescriptor& d = field(3);
  for (;;) {
    if (numbers_.empty()) {
      // Without numbers on file the field itself takes a new one.
      const EditFieldOut out = EditField(r_, d, form_.rec.serial_number);
      form_.rec.serial_number = PadRight(out.value, 12);
      // Once a number is chosen, any key that ends the entry moves on, so up and down work as in
      // the other fields. Before that, keys other than exit still need a usable number.
      if (!out.exit_key.empty() && form_.chosen) return out.exit_key;
      if (IsExitKey(cb_, out.exit_key)) return out.exit_key;
      if (unusable_number(form_.rec.serial_number)) {
        r_.kb().bell();
        continue;
      }
      form_.chosen = form_.is_new = true;
      form_.record = 0;
      return out.exit_key;
    }
    list_.clear();
    for (const NumberEntry& e : numbers_) list_.push_back(e.text);
    ClearRow(r_, 23);
    ClearRow(r_, 24);
    PutText(r_, 23, 7, std::string("Use 'f3' and 'f4' to scroll. ") + "Clear entry and <enter> for new number.");
    // The 35 blanks between the brackets are columns 22 to 56, where the description of the number
    // under the cursor is shown.
    PutText(r_, 24, 21, "[" + std::string(35, ' ') + "]");
    ListKeyIn in;
    in.list = &list_;
    in.count = static_cast<int>(list_.size());
    in.rest_row = 24;
    in.rest_column = 22;
    in.entry_row = d.row;
    in.entry_column = d.column;
    in.key_width = 12;
    in.key_length = 12;
    in.upper_case = -1;
    in.blank_ok = -1;
    in.program_code = "ZQSN";
    in.value = form_.rec.serial_number;
    const ListKeyOut out = EnterListKey(r_, in);
    ClearRow(r_, 23);
    ClearRow(r_, 24);
    if (!out.exit_key.empty()) return out.exit_key;
    if (blank(out.value)) {
      std::string number;
      if (!ask_new_number(&number, 23) || number == "END         ") {
        ClearRow(r_, 23);
        ClearRow(r_, 24);
        form_.rec.serial_number = std::string(12, ' ');
        show_value(3);
        continue;
      }
      ClearRow(r_, 23);
      ClearRow(r_, 24);
      // The details of a number loaded earlier would otherwise carry over into the new one.
      defaults(4);
      form_.rec.serial_number = number;
      form_.chosen = form_.is_new = true;
      form_.record = 0;
      show_all();
      return "";
    }
    const auto it = std::find_if(numbers_.begin(), numbers_.end(),
                                 [&](const NumberEntry& e) { return e.number() == PadRight(out.value, 12); });
    if (it == numbers_.end()) continue;
    if (ask("Serial number is on file, delete it", 23)) {
      if (ask(std::string("Are you sure you want to delete this") + " serial number", 23)) {
        // The number goes along with its record, so that DeleteNumber can answer Gone when the
        // record no longer holds it.
        const Outcome o = DeleteNumber(r_, item_record_, it->record, it->number());
        if (o == Outcome::Committed) {
          r_.kb().bell();
          ShowMessageAndWait(r_, "Serial number already committed.", 23, cb_.colour_message);
        } else if (o != Outcome::Saved) {
          tell(o);
        } else {
          numbers_.erase(it);
          // The deletion has changed the item's layers, so the copy in memory is read again.
          ReadLiveItem(r_, kInventoryFile, item_record_, &item_);
        }
      }
      // Reached whenever the first question was answered with yes, whether the number was deleted,
      // refused or kept at the second question. The form goes back to its defaults with nothing
      // chosen, and the user picks again; if the list is now empty, the field itself takes a new
      // number.
      form_ = Form{};
      defaults(3);
      show_all();
      continue;
    }
    // Loaded for changing.
    const SerialNumberRecord on_file = decode_serial_number_record(r_.files().read(kSerialFile, it->record));
    form_.rec = on_file;
    form_.chosen = true;
    form_.is_new = false;
    form_.record = it->record;
    show_all();
    return "";
  }
}

std::string Program::enter_field(int no) {
  const FieldDescriptor& d = field(no);
  SerialNumberRecord& v = form_.rec;
  if (no == 3) return enter_number();
  if (no == 9 || no == 13) {
    std::string& date = no == 9 ? v.expiry_date : v.date_received;
    EnterDateIn in;
    in.row = d.row;
    in.column = d.column;
    in.exit_keys = 1;
    in.mode = 0;
    in.date = blank(date) ? cb_.accounting_date : date;
    const EnterDateOut out = EnterDate(r_, in);
    date = PadRight(out.date, 6);
    show_value(no);
    return out.exit_key;
  }
  std::string start;
  switch (no) {
    case 4: start = v.description; break;
    case 5: start = v.country_of_origin; break;
    case 6: start = v.vendor_code; break;
    case 7: start = v.vendor_product_code; break;
    case 8: start = v.days_to_expiry == 0 ? "" : std::to_string(v.days_to_expiry); break;
    case 10: start = v.bin_location; break;
    case 11: start = v.quantity == 0 ? "" : trim(NumberText(v.quantity, 7)); break;
    case 12: start = v.cost == 0 ? "" : trim(NumberText(v.cost, 15)); break;
  }
  for (;;) {
    const EditFieldOut out = EditField(r_, d, start);
    switch (no) {
      case 4: v.description = PadRight(out.value, 35); break;
      case 5: v.country_of_origin = PadRight(out.value, 3); break;
      case 6: v.vendor_code = PadRight(out.value, 6); break;
      case 7: v.vendor_product_code = PadRight(out.value, 12); break;
      case 8: {
        const double days = std::round(TextToNumber(out.value));
        // The field is a 16-bit integer, and converting a value outside its range would be
        // undefined. 29.5 becomes 30, and a value such as 40000 is held at 32767.
        v.days_to_expiry = static_cast<int16_t>(std::clamp(days, -32768.0, 32767.0));
        // Keeps the rule that skipped relies on: days and expiry date are not both set. Field 9 is
        // redrawn because its old date is still on the screen.
        if (v.days_to_expiry > 0) {
          v.expiry_date = std::string(6, ' ');
          show_value(9);
        }
        break;
      }
      case 10: v.bin_location = PadRight(out.value, 6); break;
      case 11: v.quantity = static_cast<float>(TextToNumber(out.value)); break;
      case 12: v.cost = TextToNumber(out.value); break;
    }
    show_value(no);
    // Tested before the key is looked at, so no key, not even exit, leaves the field with another
    // country. The typed value is offered again for correction.
    if (no == 5 && v.country_of_origin != "U  " && v.country_of_origin != "C  ") {
      r_.kb().bell();
      start = out.value;
      continue;
    }
    return out.exit_key;
  }
}

// The field cycle; true when the entries were confirmed.
bool Program::entry_form() {
  defaults(3);
  show_all();
  int no = kFirstField;
  // Finds the nearest field in the given direction that is not skipped. 0 means there is none and
  // cannot be mistaken for a field, as they start at 3.
  auto next_from = [&](int k, int step) {
    for (int j = k + step; j >= kFirstField && j <= kLastField; j += step)
      if (!skipped(j)) return j;
    return 0;
  };
  for (;;) {
    for (;;) {
      const bool help = ShowHelpText(r_, HelpTextAt(kHelp, static_cast<size_t>(no - kFirstField)));
      const std::string key = enter_field(no);
      if (help) {
        ClearRow(r_, 23);
        ClearRow(r_, 24);
      }
      // An exit key does not drop the form: it leads to the same question as <enter> after the
      // last field, so the entries can be confirmed from any field. A key that matches none of the
      // tests enters the same field again.
      if (IsExitKey(cb_, key)) break;
      if (is(key, cb_.key_up)) {
        if (const int j = next_from(no, -1)) no = j;
      } else if (is(key, cb_.key_first_field)) {
        no = kFirstField;
      } else if (is(key, cb_.key_last_field)) {
        // For a number on file field 13 is skipped, so this key goes to field 12.
        no = skipped(kLastField) ? next_from(kLastField, -1) : kLastField;
      } else if (is(key, cb_.key_down)) {
        if (const int j = next_from(no, 1)) no = j;
      } else if (key.empty()) {
        const int j = next_from(no, 1);
        if (j == 0) break;
        no = j;
      }
    }
    if (!ask("Are the entries correct", 24)) {
      // Yes returns to field 3 with the entries still in the form; no gives them up and lets
      // setup_screen start again at the division.
      if (ask("Do you want work on the same product", 24)) {
        no = kFirstField;
        continue;
      }
      return false;
    }
    return true;
  }
}

void Program::tell(Outcome o) {
  const char* text = nullptr;
  switch (o) {
    case Outcome::AlreadyOnFile: text = "Serial number already on file."; break;
    case Outcome::Gone: text = "The serial number was changed at another station. Nothing was saved."; break;
    case Outcome::HistoryOutOfStep:
      text = "INBKET is out of step: a stock entry was interrupted. Nothing was saved.";
      break;
    // Saved needs no message, and enter_number reports Committed itself.
    default: return;
  }
  r_.kb().bell();
  ShowMessageAndWait(r_, text, 23, cb_.colour_message);
}

void Program::save() {
  // A form confirmed with no number chosen (after a deletion) saves nothing.
  if (!form_.chosen) return;
  Outcome o;
  if (form_.is_new) {
    int32_t record = 0;
    o = AddNumber(r_, item_record_, form_.rec, true, &record);
    // A number that was not saved must stay out of the list, or ask_new_number would refuse it as
    // on file. The entry is built as in ItemNumbers: 12 characters of number, then the
    // description.
    if (o == Outcome::Saved) numbers_.push_back({PadRight(form_.rec.serial_number, 12) + form_.rec.description, record});
  } else {
    o = ChangeNumber(r_, item_record_, form_.record, form_.rec);
  }
  if (o != Outcome::Saved) {
    tell(o);
    // setup_screen tests this after save, so a failed save is not followed by the question about
    // duplicates.
    form_.chosen = false;
  }
}

// A value typed on row 24 behind its prompt at column 24.
std::string Program::prompt_on_row_24(const std::string& prompt, int column, int length, bool numeric,
                                      const std::string& value) {
  ClearRow(r_, 24);
  PutText(r_, 24, 24, prompt);
  EditFieldIn in;
  in.row = 24;
  in.column = column;
  in.length = length;
  in.upper_case = numeric ? 0 : -1;
  in.numeric = numeric ? -1 : 0;
  in.display_width = length;
  in.value = value;
  // The key that ended the entry is not looked at: whatever stands in the field is taken, even
  // when it was left with an exit key.
  return EditField(r_, in).value;
}

void Program::duplicates() {
  SerialNumberRecord last = form_.rec;
  // ChangeNumber keeps the record's own quantity and cost, so the form may differ from what is
  // stored. The duplicates start from the record itself.
  if (!form_.is_new) last = decode_serial_number_record(r_.files().read(kSerialFile, form_.record));
  for (;;) {
    ClearRow(r_, 23);
    if (!ask("Do you wish to duplicate another serial number " + std::string("from '") + trim(last.serial_number) + "'.",
             23))
      return;
    std::string number;
    if (!ask_new_number(&number, 23) || number == "END         ") {
      ClearRow(r_, 23);
      ClearRow(r_, 24);
      return;
    }
    ClearRow(r_, 24);
    // The new bin location and quantity stay in last, so they are what the next duplicate is
    // offered.
    last.bin_location = PadRight(prompt_on_row_24("Enter bin location:", 44, 6, false, last.bin_location), 6);
    last.quantity = static_cast<float>(
        TextToNumber(prompt_on_row_24("Enter quantity:", 40, 8, true, trim(NumberText(last.quantity, 7)))));
    ClearRow(r_, 24);
    ClearRow(r_, 23);
    last.serial_number = number;
    int32_t record = 0;
    // No receipt is asked for here: the history gets one for the confirmed form, while a duplicate
    // goes into the register and the layers alone.
    const Outcome o = AddNumber(r_, item_record_, last, false, &record);
    if (o == Outcome::Saved)
      numbers_.push_back({number + last.description, record});
    else
      tell(o);
  }
}

}  // namespace

}  // namespace zqsn

void run_zqsn(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQSN");
  zqsn::Program p(r);
  // Must come before menu_loop, which works with the open files, the division table and the index
  // count set up here.
  p.start();
  p.menu_loop();
}

}  // namespace cvx
