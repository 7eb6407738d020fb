/*
 * Runs the item display from start to menu. StartUp reads the settings, opens the files and draws
 * the screen; CodeLoop then asks for product codes, loads and shows each item and offers its
 * options until the user leaves; Leave deletes the private work file and goes on to the menu. The
 * steps share one Program, which holds the division, the fiscal years, the open sales file and the
 * current item. Changing the division there takes effect at the next code entry.
 */
#include "items/zqvw/zqvw.h"

#include <algorithm>
#include <cstdlib>

#include "formats/index.h"
#include "formats/insale.h"
#include "formats/sysparam.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_records.h"
#include "lib/data/product_index.h"
#include "lib/data/serial_site.h"
#include "items/zqvw/work_files.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/division_status.h"
#include "lib/screen/option_window.h"
#include "lib/screen/product_code_entry.h"

namespace cvx {

CVX_PROGRAM("ZQVW", run_zqvw);

namespace zqvw {

namespace {

// Names of the movement types of the history and serial files, by type.
constexpr const char* kTypeNames[13] = {"",          "Sales    ", "Sales Rtn", "Stock Rec", "Stock Ret",
                                        "Stock Rmd", "Xfer To  ", "Xfer From", "Manufact ", "Use Mfg  ",
                                        "Set Up   ", "Order    ", "Credit   "};

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

void clear_row(Run& r, int row) { put(r, row, 1, std::string(79, ' ')); }

// An empty string counts as blank too.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void show_working_division(Program& p) {
  Run& r = p.r;
  r.scr().color(r.cb.colour_bar_fg, r.cb.colour_bar_bg);
  put(r, 1, 1, "Division " + p.division);
  r.scr().color(r.cb.colour_text, r.cb.colour_background);
}


}  // namespace

// The order matters: the year tables and inventory header are read first, the header may replace
// the division, and the screen is drawn last with the final division.
void StartUp(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  FileTable& f = r.files();
  StartSteps steps;
  steps.access_code = "ZQVW";
  steps.reading_message = false;
  program_start(r, steps);

  // A level that isn't a number is read as 0 and hides the costs; "6" shows them and "5" does not.
  p.show_costs = std::atoi(cb.user_level.c_str()) >= 6;
  p.division = PadRight(cb.division, 2);

  f.open(kSysparamFile, DataFileName(cb, "SYSPARAM"), kSysparamRecordLength);
  std::array<std::string, 3> years;
  const int32_t sysparam_records = f.records_in_file(kSysparamFile);
  // A file too short for a year's record leaves that year's string empty instead of reading past
  // the end.
  for (int y = 0; y < 3; ++y)
    if (sysparam_records >= kFirstFiscalYearRecordNumber + y)
      years[static_cast<size_t>(y)] = f.read(kSysparamFile, kFirstFiscalYearRecordNumber + y);
  p.years = FiscalTablesOf(years);
  f.close(kSysparamFile);

  // Entry 0 of the table is not used, so the count is held to the table size less one even if the
  // block claims more.
  const int entries = std::clamp<int>(cb.division_count, 0, static_cast<int>(cb.division_table.size()) - 1);
  for (int i = 1; i <= entries; ++i) {
    // An entry is the two-character code followed by the name: "01Head Office" gives "01".
    const std::string code = PadRight(cb.division_table[static_cast<size_t>(i)].substr(0, 2), 2);
    // A code that occurs twice is listed once, so the size of the list is the number of different
    // divisions.
    if (std::find(p.division_list.begin(), p.division_list.end(), code) == p.division_list.end())
      p.division_list.push_back(code);
  }
  std::sort(p.division_list.begin(), p.division_list.end());

  for (size_t t = 0; t < p.type_names.size(); ++t) p.type_names[t] = kTypeNames[t];

  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // An empty inventory file has no header record to decode, so default settings stand in for it.
  p.header = f.records_in_file(kInventoryFile) > 0 ? read_header_settings(decode_inventory_header(f.read(kInventoryFile, 1)))
                                                  : settings_without_header();
  // With a central warehouse the header's division takes precedence over the one in the block.
  if (cb.central_warehouse == "Y" && !p.header.central_division.empty())
    p.division = PadRight(p.header.central_division, 2);
  // Serial information is read from INSERIAL only where it holds grid movements.
  p.serial_info_on = p.header.serial_grid_on && SiteSerialForm(r) == SerialForm::Grid;
  if (p.serial_info_on) {
    // The tag names the private work file, so it changes only when there is one.
    set_work_tag(r);
    OpenSerialWorkFile(r, kSerialWorkFile);
  }

  // An index left half rewritten by a stopped shuffle is finished before it is read.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  p.index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);

  DrawItemScreen(r, p.division, p.show_costs);
}

// Returns empty figures whenever there is no usable sales record for the item. It reads p.item,
// which must be loaded before the call.
ToDate LoadSalesFigures(Program& p) {
  Run& r = p.r;
  const DisplayPeriod d = DisplayPeriodOf(r.cb.accounting_date, p.years);
  // A year not set up, or a code that cannot name a file, has no figures to show.
  if (!IsFileNameCode(d.year_code) || !p.years.set_up[static_cast<size_t>(d.year_slot - 1)]) return {};
  const int16_t pointers[] = {p.item.sales_rec_year1, p.item.sales_rec_year2, p.item.sales_rec_year3};
  // year_slot counts from 1, so slot 2 takes sales_rec_year2. A pointer of 0 or less means the
  // item has no record in that year.
  const int16_t record = pointers[d.year_slot - 1];
  if (record <= 0) return {};
  const std::string name = DataFileName(r.cb, "INSALE" + d.year_code);
  // The file stays open from item to item and is opened again only when the year's file name
  // changes.
  if (p.sales_file != name) {
    r.files().open(kSalesFile, name, kSalesRecordLength);
    p.sales_file = name;
  }
  const SalesHistoryRecord rec = decode_sales_history_record(r.files().read(kSalesFile, record));
  // The record must name the same item and division; a pointer that leads to another item's record
  // would otherwise show foreign sales.
  if (rec.product_code != p.item.product_code || rec.division != p.item.division) return {};
  return FiguresToDate(rec, d.period);
}

void LoadItem(Program& p, int16_t record) {
  p.item_record = record;
  p.item = ReadItem(p.r, kInventoryFile, record);
  // This assignment replaces all the figures, so the sales part has to be filled in after it.
  p.figures = DeriveFigures(p.item);
  p.figures.sales = LoadSalesFigures(p);
}

// Ends on the exit key, on Esc or on a blank code. After an item's options are done it asks for
// the next code.
void CodeLoop(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  for (;;) {
    r.scr().color(cb.colour_text, cb.colour_background);
    clear_row(r, 23);
    put(r, 23, 6, "Enter product code:              -");
    ProductCodeEntryIn in;
    in.index_file = kIndexFile;
    in.index_count = p.index_count;
    in.code_row = 23;
    in.code_column = 26;
    in.description_row = 23;
    in.description_column = 41;
    in.inventory_file = kInventoryFile;
    in.description_offset = 14;
    in.display_width = 12;
    in.upper_case = -1;
    // A blank code is let through because it is one of the ways to leave the loop.
    in.blank_code_ok = 1;
    // Another station's shuffle may have moved the index on since the count was read.
    in.reread_count = 1;
    in.shuffle_overflow_file = kOverflowFile;
    in.division = p.division;
    in.code = std::string(12, ' ');
    in.program_code = "ZQVW";
    in.browse = ItemListLayout(kInventoryFile, p.division, p.index_count, 0, "Enter inventory code");
    const ProductCodeEntryOut out = EnterProductCode(r, in);
    if (out.exit_key == cb.key_exit || out.exit_key == key::kEsc || blank(PadRight(out.code, 12))) return;
    ItemRecord live;
    // A code that isn't found, or whose item is no longer live, simply leads back to the entry.
    if (!out.found || !ReadLiveItem(r, kInventoryFile, out.item_record, &live)) continue;
    LoadItem(p, out.item_record);
    ShowItemValues(r, p.item, p.figures, p.show_costs);
    ItemOptions(p);
  }
}

void ItemOptions(Program& p) {
  Run& r = p.r;
  const ContextBlock& cb = r.cb;
  OptionSwitches sw;
  sw.sales_orders_on = cb.sales_orders_on == "Y";
  sw.keep_history = cb.keep_history == "Y";
  sw.serial_grid_on = p.serial_info_on;
  sw.central_warehouse_off = cb.central_warehouse == "N";
  sw.divisions = p.division_list.size();
  // Indexed by option number; the loop below looks at 1 to 6 and leaves entry 0 alone.
  const std::array<bool, 7> on = OfferedOptions(sw, p.item);
  std::vector<int> values;
  PickOptionsIn in;
  for (int v = 1; v <= 6; ++v)
    if (on[static_cast<size_t>(v)]) {
      // Maps a position in the window to an option number, as options not offered leave gaps. With
      // 1, 2 and 5 offered, the third choice is option 5.
      values.push_back(v);
      in.options.push_back(OptionText(v));
    }
  // With a single option there is nothing to choose, so no window appears.
  if (values.size() <= 1) return;
  in.row = 12;
  in.column = 4;
  in.title = "Do you wish to";
  in.count = static_cast<int>(values.size());
  in.choice = 1;
  const PickOptionsOut out = PickOptions(r, in);
  if (out.choice < 1 || out.choice > static_cast<int>(values.size())) return;
  switch (values[static_cast<size_t>(out.choice - 1)]) {
    case 2: ShowOutstandingOrders(p); break;
    case 3: ShowTransactionDetails(p); break;
    case 4: ShowSerialInformation(p); break;
    case 5: {
      // A copy is handed over, so the call can't change which item the program regards as current.
      int16_t record = p.item_record;
      ShowDivisionStatus(r, record, kIndexFile, kInventoryFile);
      break;
    }
    case 6: ChangeDivision(p); break;
    // Option 1 has no action of its own and returns to the code entry.
    default: break;
  }
}

void ChangeDivision(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  r.scr().color(cb.colour_text, cb.colour_background);
  clear_row(r, 24);
  r.scr().color(cb.colour_input, cb.colour_background);
  put(r, 24, 20, "Enter division to display now?");
  // The entry works on a copy, so leaving with the exit key or Esc keeps the old division.
  std::string value = p.division;
  bool left = false;
  for (;;) {
    ListKeyIn k;
    k.list = &p.division_list;
    k.count = static_cast<int>(p.division_list.size());
    k.entry_row = 24;
    k.entry_column = 51;
    k.key_width = 2;
    k.key_length = 2;
    k.upper_case = -1;
    k.blank_ok = 0;
    k.program_code = "ZQVW";
    k.value = value;
    const ListKeyOut out = EnterListKey(r, k);
    value = PadRight(out.value, 2);
    if (out.exit_key == cb.key_exit || out.exit_key == key::kEsc) {
      left = true;
      break;
    }
    // Only a division from the list, entered without a special exit key, is accepted. Otherwise
    // the entry starts again with what was typed.
    if (out.exit_key.empty() && out.found) break;
  }
  r.scr().color(cb.colour_text, cb.colour_background);
  clear_row(r, 24);
  if (left) return;
  p.division = value;
  show_working_division(p);
}


void Leave(Program& p) {
  Run& r = p.r;
  r.scr().color(r.cb.colour_foreground, r.cb.colour_background);
  clear_row(r, 24);
  leave_to_program(r, "MENU", "Loading Inventory Management Menu. Please wait ...", [&p] {
    // The work file was opened only with serial information on; without it there is nothing under
    // this number to delete.
    if (p.serial_info_on) DeleteHeldWorkFile(p.r, kSerialWorkFile);
  });
}

}  // namespace zqvw

// The Run must exist before the Program built on it, and it outlives the Program when both are
// destroyed at the end.
void run_zqvw(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQVW");
  zqvw::Program p(r);
  zqvw::StartUp(p);
  zqvw::CodeLoop(p);
  zqvw::Leave(p);
}

}  // namespace cvx
