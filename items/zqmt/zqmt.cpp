#include "items/zqmt/zqmt.h"


#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/sysparam.h"
#include "lib/screen/code_entry.h"
#include "lib/common.h"
#include "lib/screen/field_editor.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/screen/option_window.h"
#include "lib/screen/product_code_entry.h"
#include "lib/data/product_lines.h"
#include "lib/frame/program_registry.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/item_records.h"
#include "lib/screen/screen_areas.h"
#include "lib/data/serial_site.h"
#include "lib/data/sysparam.h"

namespace cvx {

CVX_PROGRAM("ZQMT", run_zqmt);

namespace zqmt {

namespace {

constexpr size_t kMaxDivisionCodes = 100;
constexpr size_t kMaxProductLines = 200;

std::string inventory_name(Run& r) { return DataFileName(r.cb, "INVENTOR"); }

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

void clear_row_24(Run& r) { put(r, 24, 1, std::string(79, ' ')); }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The central-warehouse window; returns the division chosen ("" when the answer was No).
std::string CentralWarehouseWindow(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  std::string saved;
  SaveScreenArea(r, 7, 10, 15, 70, saved);
  s.color(cb.colour_frame, cb.colour_background);
  put(r, 7, 10, cb.box_top_left + repeat(cb.box_horizontal, 58) + cb.box_top_right);
  for (int row = 8; row <= 13; ++row) {
    put(r, row, 10, cb.box_vertical + std::string(58, ' ') + cb.box_vertical);
  }
  put(r, 14, 10, cb.box_bottom_left + repeat(cb.box_horizontal, 58) + cb.box_bottom_right);
  const std::string shade(1, static_cast<char>(176));
  for (int row = 8; row <= 14; ++row) put(r, row, 70, shade);
  put(r, 15, 11, repeat(shade, 60));
  s.color(cb.colour_text, cb.colour_background);
  put(r, 8, 28, "Set up central warehouse");
  put(r, 9, 28, repeat(cb.box3_chars[1], 24));
  put(r, 11, 14, "Is inventory shipped from a central warehouse?");

  std::string central;
  for (;;) {
    s.color(cb.colour_text, cb.colour_background);
    put(r, 12, 20, std::string(38, ' '));
    put(r, 24, 25, std::string(32, ' '));
    EditFieldIn in;
    in.row = 11;
    in.column = 61;
    in.length = 1;
    in.upper_case = -1;
    in.yes_no = -1;
    in.exit_mode = 0;
    in.display_width = 1;
    in.value = cb.central_warehouse.empty() ? " " : cb.central_warehouse.substr(0, 1);
    cb.central_warehouse = EditField(r, in).value.substr(0, 1);
    central.clear();
    s.color(cb.colour_text, cb.colour_background);
    if (cb.central_warehouse == "Y" && p.divisions.empty()) {
      // Without divisions there is nothing to choose from.
      r.kb().bell();
      ShowMessageAndWait(r, "No divisions are set up.", 24, cb.colour_message);
      cb.central_warehouse = "N";
    }
    if (cb.central_warehouse == "Y") {
      put(r, 11, 61, "Yes");
      put(r, 12, 20, "Enter central warehouse division: ");
      put(r, 24, 25, "[" + std::string(29, ' ') + "]");
      std::string value = PadRight(cb.division, 2);
      // Only a division of the table is taken, however the field is left.
      for (;;) {
        ListKeyIn k;
        k.list = &p.divisions;
        k.count = static_cast<int>(p.divisions.size());
        k.rest_row = 24;
        k.rest_column = 26;
        k.entry_row = 12;
        k.entry_column = 54;
        k.key_width = 2;
        k.key_length = 2;
        k.upper_case = -1;
        k.program_code = "ZQMT";
        k.value = value;
        ListKeyOut out = EnterListKey(r, k);
        value = PadRight(out.value, 2);
        if (out.found && value != "  ") break;
        r.kb().bell();
      }
      clear_row_24(r);
      central = value;
    } else {
      put(r, 11, 61, "No ");
    }
    std::string answer;
    int column = 0;
    AskYesNo(r, "Is the above correct", 24, column, 1, answer, 0);
    if (answer == "Y") break;
  }
  RestoreScreenArea(r, 7, 10, saved);
  return cb.central_warehouse == "Y" ? central : "";
}

void SetUpCentralWarehouse(Program& p, const std::string& message) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  ShowMessageAndWait(r, message, 24, cb.colour_message);
  const std::string central = CentralWarehouseWindow(p);
  if (cb.central_warehouse != "Y") return;
  p.ctx.division = central;
  r.scr().color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(r, 1, 32, " Division " + central + " ");
  r.scr().color(cb.colour_text, cb.colour_background);
  FileTable& ft = r.files();
  ft.open(kSysparamFile, DataFileName(cb, "SYSPARAM"), kSysparamRecordLength);
  ft.lock(kSysparamFile);
  ft.lock(kInventoryFile);
  WriteCentralWarehouseFlag(r, kSysparamFile, "Y");
  InventoryHeader h = ft.records_in_file(kInventoryFile) > 0
                          ? decode_inventory_header(ft.read(kInventoryFile, 1))
                          : new_inventory_header(central, cb.accounting_date);
  h.central_division = central;
  ft.write(kInventoryFile, 1, encode(h));
  ft.unlock(kInventoryFile);
  ft.unlock(kSysparamFile);
  p.hdr.central_division = central;
}

// A count naming records the file does not hold: the file was cut short or damaged. Reading on
// would take the missing records for blanks, and writing would make it worse.
[[noreturn]] void StopOnDamagedFile(Run& r, const std::string& file) {
  r.kb().bell();
  ShowMessageAndWait(r, file + " is cut short. Please restore it from a backup.", 24,
                     r.cb.colour_message);
  leave_to_program(r, "MENU", "Returning to inventory management menu");
}

// A last record cut in the middle reads as zeros, which in an index is a dead entry that the merge
// drops, so whole records are counted.
void CheckCount(Run& r, int n, int count, const std::string& file) {
  if (count < 0) return;  // judged under the lock, with its own message
  // An empty file stands for a count of 0.
  if (count + 1 > r.files().whole_records(n) && r.files().records_in_file(n) > 0) StopOnDamagedFile(r, file);
}

bool InDivisionTable(const ContextBlock& cb, const std::string& division) {
  for (int i = 1; i <= cb.division_count && i < static_cast<int>(cb.division_table.size()); ++i)
    if (cb.division_table[i].substr(0, 2) == division) return true;
  return false;
}

}  // namespace

Program::Program(Run& run) : r(run), screen(run, ctx) {}

void StartUp(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  StartSteps steps;
  steps.access_code = "ZQMT";
  program_start(r, steps);

  p.ctx.tax_name = TaxName(cb.country_code);
  p.ctx.division = PadRight(cb.division, 2);

  p.divisions = LoadDivisionTable(r, kSysparamFile, 2);
  if (p.divisions.size() > kMaxDivisionCodes) p.divisions.resize(kMaxDivisionCodes);
  p.year_codes = LoadSalesYearCodes(r, kSysparamFile);

  p.ctx.product_lines =
      LoadProductLineList(r, kProductLineFile, kMaxProductLines, ProductLineForm::Record, true).entries;

  p.px.index_file = kIndexFile;
  p.px.overflow_file = kOverflowFile;
  p.px.inventory_file = kInventoryFile;
  // Finishes a shuffle cut short, then checks both counts (a damaged one ends the program).
  OpenProductIndex(r, p.px);
  // Before the merge below writes the index from the items it points to.
  r.files().open(kInventoryFile, inventory_name(r), kItemRecordLength);
  if (r.files().records_in_file(kInventoryFile) > 0)
    CheckCount(r, kInventoryFile, decode_inventory_header(r.files().read(kInventoryFile, 1)).item_count,
               "INVENTOR.RND");
  RepairInterruptedAdd(p);
  if (p.px.overflow_count > 0) {
    LoadOverflowList(r, p.px);
    ShuffleProductIndex(r, p.px);
  }

  FileTable& ft = r.files();
  std::string window_message;
  if (ft.records_in_file(kInventoryFile) > 0) {
    p.hdr = read_header_settings(decode_inventory_header(ft.read(kInventoryFile, 1)));
    if (cb.central_warehouse == "Y") {
      const std::string central = PadRight(p.hdr.central_division, 2);
      if (!p.hdr.central_division.empty() && InDivisionTable(cb, central))
        p.ctx.division = central;
      else
        window_message = "Your central division " + central + " is not setup.";
    }
  } else {
    p.hdr = settings_without_header();
    if (cb.division_count == 1) {
      ft.lock(kInventoryFile);
      // Another station may have written it since the length was looked at.
      if (ft.records_in_file(kInventoryFile) == 0) {
        const InventoryHeader h = new_inventory_header(PadRight(cb.division, 2), cb.accounting_date);
        ft.write(kInventoryFile, 1, encode(h));
        // The switches of the header just written; the grid stays 1 by 1.
        p.hdr = read_header_settings(h);
        p.hdr.grid_rows = p.hdr.grid_columns = 1;
      } else {
        p.hdr = read_header_settings(decode_inventory_header(ft.read(kInventoryFile, 1)));
      }
      ft.unlock(kInventoryFile);
    } else {
      window_message = "Set up central warehouse.";
    }
  }

  // A site that keeps the serial-number register has no grid file to open.
  p.serial_grid = p.hdr.serial_grid_on && SiteSerialForm(r) == SerialForm::Grid;
  p.ctx.price_multiplier_on = p.hdr.price_multiplier_on;
  p.ctx.bar_coding_on = p.hdr.bar_coding_on;
  p.screen.configure();
  r.scr().color(cb.colour_text, cb.colour_background);
  r.scr().cls();
  p.screen.draw();

  if (!window_message.empty()) SetUpCentralWarehouse(p, window_message);
  ft.close(kSysparamFile);
}

namespace {

// Reads the item an entry points to and makes it the current item; an entry whose code is not the
// item's own product code is an alias of that item, which is then worked on under its own code.
bool TakeFoundItem(Program& p, ItemRecord& rec) {
  if (!ReadLiveItem(p.r, kInventoryFile, p.found.item_record, &rec)) return false;
  p.code = PadRight(rec.product_code, 12);
  return true;
}

void ShowItem(Program& p, const ItemRecord& rec) {
  Run& r = p.r;
  r.scr().color(r.cb.colour_text, r.cb.colour_background);
  put(r, 1, 17, p.code);
  p.screen.load(rec);
  p.screen.show();
}

// The code field of the loop: new codes are accepted, the browse window lists the division.
ProductCodeEntryOut PromptProductCode(Run& r, int index_file, int inventory_file, int index_count,
                             const std::vector<std::string>& overflow_list, const std::string& division) {
  ProductCodeEntryIn in;
  in.index_file = index_file;
  in.overflow_list = &overflow_list;
  in.index_count = index_count;
  in.list_count = static_cast<int>(overflow_list.size());
  in.code_row = 24;
  in.code_column = 22;
  in.description_row = 24;
  in.description_column = 37;
  in.inventory_file = inventory_file;
  in.description_offset = 14;
  in.display_width = 12;
  in.upper_case = -1;
  in.division = division;
  in.code = std::string(12, ' ');
  in.program_code = "ZQMT";
  in.browse = ItemListLayout(inventory_file, division, index_count, in.list_count, "Enter inventory code");
  return EnterProductCode(r, in);
}

// Codes that never name an item: the non-stock code and the deleted marker.
bool ReservedCode(const std::string& code) { return code == "NON         " || code == kDeletedProductCode; }

void ItemOptions(Program& p) {
  Run& r = p.r;
  PickOptionsIn in;
  // Over the labels, so that the item's values stay in view.
  in.row = 12;
  in.column = 4;
  in.title = "Do you wish to";
  in.options = {"Update this item", "Delete this item"};
  if (p.serial_grid) in.options.push_back("Modify serial inventory");
  in.options.push_back("No change");
  in.count = static_cast<int>(in.options.size());
  PickOptionsOut out = PickOptions(r, in);
  if (out.choice == 1) {
    ChangeItem(p);
  } else if (out.choice == 2) {
    if (r.cb.user_level == "8" || r.cb.user_level == "9") {
      std::string answer;
      int column = 0;
      AskYesNo(r, "Are you sure", 24, column, 1, answer, 0);
      if (answer == "Y") DeleteItem(p);
    } else {
      r.kb().bell();
      ShowMessageAndWait(r, "Higher password level required.", 24, r.cb.colour_message);
    }
  } else if (out.choice == 3 && p.serial_grid) {
    SerialGridSetUp(p, p.found.item_record, false, nullptr);
  }
}

}  // namespace

void CodeLoop(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  std::string shown;
  for (;;) {
    r.scr().color(cb.colour_text, cb.colour_background);
    put(r, 24, 2, "Enter product code:              -" + std::string(35, ' '));
    const ProductCodeEntryOut out =
        PromptProductCode(r, kIndexFile, kInventoryFile, p.px.index_count, p.px.overflow_list, p.ctx.division);
    std::string code = out.code;
    const size_t first = code.find_first_not_of(' ');
    code = first == std::string::npos ? std::string() : code.substr(first);
    code = PadRight(code.substr(0, std::min<size_t>(code.size(), 12)), 12);
    clear_row_24(r);
    if (out.exit_key == cb.key_exit || out.exit_key == key::kEsc) return;
    if (code == std::string(12, ' ')) continue;

    if (ReservedCode(code)) {
      r.kb().bell();
      ShowMessageAndWait(r, "This code cannot be used for an item.", 24, cb.colour_message);
      continue;
    }
    p.code = code;
    p.found = LookUpProduct(r, p.px, code, p.ctx.division);
    ItemRecord rec;
    bool on_file = p.found.found() && TakeFoundItem(p, rec);
    if (!on_file) {
      r.scr().color(cb.colour_text, cb.colour_background);
      put(r, 1, 17, p.code);
      std::string answer;
      int column = 0;
      AskYesNo(r, "Item not on file. Do you wish to add", 24, column, 1, answer, 0);
      if (answer == "Y") {
        p.ctx.adding = true;
        const AddResult added = AddItem(p);
        p.ctx.adding = false;
        p.screen.clear();
        if (added != AddResult::AlreadyOnFile) continue;
        // Another station added it meanwhile: it is worked on as the item on file.
        p.found = LookUpProduct(r, p.px, p.code, p.ctx.division);
        if (!p.found.found() || !TakeFoundItem(p, rec)) continue;
        on_file = true;
      } else {
        p.screen.clear();
        continue;
      }
    }
    ShowItem(p, rec);
    ItemOptions(p);
    p.screen.clear();
  }
}

void Leave(Program& p) {
  ShuffleOnLeavingIfDue(p.r, p.px);
  leave_to_program(p.r, "MENU", "Returning to inventory management menu");
}

}  // namespace zqmt

void run_zqmt(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQMT");
  zqmt::Program p(r);
  zqmt::StartUp(p);
  zqmt::CodeLoop(p);
  zqmt::Leave(p);
}

}  // namespace cvx
