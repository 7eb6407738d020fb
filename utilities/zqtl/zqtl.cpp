#include "utilities/zqtl/zqtl.h"

#include <cstdlib>
#include <vector>

#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/serial_site.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/reporting/product_line_editor.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/option_window.h"
#include "lib/screen/program_menu.h"
#include "lib/screen/screen_areas.h"
#include "utilities/zqtl/code_change.h"
#include "utilities/zqtl/remove_items.h"
#include "utilities/zqtl/resets.h"
#include "utilities/zqtl/zqtl_files.h"

namespace cvx {

CVX_PROGRAM("ZQTL", run_zqtl);

namespace zqtl {

namespace {

// INVENTOR header bytes that the switches entries change.
constexpr size_t kCentralDivision = 2;
constexpr size_t kPriceMultiplierOn = 10;
constexpr size_t kVendorCodeAliasOn = 11;
constexpr size_t kSerialGridOn = 12;
constexpr size_t kBarCodingOn = 13;
constexpr size_t kBarCodeType = 14;
constexpr size_t kBarCodeTypeWidth = 8;
constexpr size_t kMultiplierPriced = 237;

void put(Run& r, int row, int col, const std::string& text) { PutText(r, row, col, text); }
std::string repeat(const std::string& s, int n) { return Repeat(s, n); }

// A double-line box in the frame colour with a shadow of character 176 in the message colour on
// black down its right side and along the row below it.
void DrawShadowedBox(Run& r, int top, int left, int bottom, int right) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  const int inner = right - left - 1;
  s.color(cb.colour_frame, cb.colour_background);
  put(r, top, left, cb.box_top_left + repeat(cb.box_horizontal, inner) + cb.box_top_right);
  for (int row = top + 1; row < bottom; ++row)
    put(r, row, left, cb.box_vertical + std::string(static_cast<size_t>(inner), ' ') + cb.box_vertical);
  put(r, bottom, left, cb.box_bottom_left + repeat(cb.box_horizontal, inner) + cb.box_bottom_right);
  const std::string shade(1, static_cast<char>(176));
  s.color(cb.colour_message, 0);
  for (int row = top + 1; row <= bottom; ++row) put(r, row, right + 1, shade);
  put(r, bottom + 1, left + 1, repeat(shade, inner + 2));
  s.color(cb.colour_text, cb.colour_background);
}

// One character, capitals, yes or no, the exit keys on.
EditFieldOut AskAnswer(Run& r, int row, int column, const std::string& value) {
  EditFieldIn in;
  in.row = row;
  in.column = column;
  in.length = 1;
  in.upper_case = -1;
  in.yes_no = -1;
  in.exit_mode = -1;
  in.display_width = 1;
  in.value = value;
  return EditField(r, in);
}

// The INVENTOR header as it stands (the caller holds the lock); a file without one gets the
// header item maintenance would have written, so that no record of zeros becomes the header.
std::string CurrentHeader(Run& r, int n) {
  FileTable& ft = r.files();
  if (ft.records_in_file(n) > 0) return ft.read(n, 1);
  return encode(new_inventory_header(PadRight(r.cb.division, 2), r.cb.accounting_date));
}

// Re-reads the header under the INVENTOR lock, lets change alter its own bytes, writes it back.
template <class Change>
void ChangeHeader(Run& r, int n, Change&& change) {
  ScopedFileLock lock(r, n);
  std::string h = CurrentHeader(r, n);
  change(h);
  r.files().write(n, 1, h);
}

}  // namespace

void PutText(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string TaxWord(const ContextBlock& cb) {
  if (cb.country_code == "B") return "VAT";
  if (cb.country_code == "C") return "GST";
  return "sales tax";
}

std::string SalesYearCode(const ContextBlock& cb, int y) {
  return PadRight(cb.sales_year_labels[static_cast<size_t>(y - 1)], 2).substr(0, 2);
}

bool EnterListedDivision(Run& r, const std::vector<std::string>& divisions, int row, int column, int rest_row,
                         int rest_column, std::string& division) {
  for (;;) {
    ListKeyIn k;
    k.list = &divisions;
    k.count = static_cast<int>(divisions.size());
    k.rest_row = rest_row;
    k.rest_column = rest_column;
    k.entry_row = row;
    k.entry_column = column;
    k.upper_case = -1;
    k.program_code = "ZQTL";
    k.value = division;
    const ListKeyOut out = EnterListKey(r, k);
    if (out.exit_key == r.cb.key_exit) return false;
    division = PadRight(out.value, 2);
    if (out.found && division != "  ") return true;
    r.kb().bell();
  }
}

// ---- Entry 2 ----

void SetUpCentralWarehouse(Run& r) {
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  const std::vector<std::string> divisions = LoadDivisionTable(r, kSysparamFile, 22);
  ft.open(kSysparamFile, DataFileName(cb, "SYSPARAM"), kSysparamRecordLength);
  auto close_files = [&] {
    ft.close(kSwitchInventoryFile);
    ft.close(kSysparamFile);
  };
  // Record 2 is written only where the file holds it: a record 2 of an empty file would leave a
  // record 1 of zeros that every loader reads as the division count.
  // The caller holds the SYSPARAM lock.
  auto write_flag = [&](const std::string& flag) {
    if (ft.records_in_file(kSysparamFile) >= kSystemSwitchRecordNumber)
      WriteCentralWarehouseFlag(r, kSysparamFile, flag);
    cb.central_warehouse = flag;
  };

  if (divisions.size() <= 1) {
    ShowMessageAndWait(r, "Only one division exists.", 24, cb.colour_message);
    ScopedFileLock lock(r, kSysparamFile);
    write_flag("N");
    lock.release();
    close_files();
    return;
  }

  std::string saved;
  SaveScreenArea(r, 7, 10, 16, 71, saved);
  DrawShadowedBox(r, 7, 10, 15, 69);
  put(r, 8, 28, "Set up central warehouse");
  put(r, 9, 28, repeat(cb.box3_chars[1], 24));
  put(r, 11, 14, "Is inventory shipped from a central warehouse?");

  ft.open(kSwitchInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  std::string central = PadRight(decode_inventory_header(CurrentHeader(r, kSwitchInventoryFile)).central_division, 2);
  // Any flag but "N" (a blank one too) is shown as "Y".
  const bool flag_no = ft.records_in_file(kSysparamFile) >= kSystemSwitchRecordNumber &&
                       ft.read(kSysparamFile, kSystemSwitchRecordNumber)[27] == 'N';

  auto finish = [&] {
    RestoreScreenArea(r, 7, 10, saved);
    close_files();
  };

  const EditFieldOut answer = AskAnswer(r, 11, 61, flag_no ? "N" : "Y");
  if (answer.exit_key == cb.key_exit) return finish();
  const std::string yes_no = answer.value.substr(0, 1) == "Y" ? "Y" : "N";
  cb.central_warehouse = yes_no;

  if (yes_no == "Y") {
    put(r, 11, 61, "Yes");
    put(r, 12, 20, "Enter central warehouse division ");
    put(r, 14, 23, "[" + std::string(29, ' ') + "]");
    if (!EnterListedDivision(r, divisions, 12, 54, 14, 24, central)) return finish();
    put(r, 14, 23, std::string(31, ' '));
  } else {
    put(r, 11, 61, "No");
  }

  std::string confirm;
  int column = 0;
  AskYesNo(r, "Is the above correct", 14, column, 1, confirm, cb.colour_foreground);
  if (confirm == "Y") {
    // SYSPARAM before INVENTOR, as item maintenance takes them; each re-read under its lock.
    ScopedFileLock sysparam(r, kSysparamFile);
    write_flag(yes_no);
    if (yes_no == "Y")
      ChangeHeader(r, kSwitchInventoryFile, [&](std::string& h) { h.replace(kCentralDivision, 2, central); });
  }
  finish();
}

// ---- Entry 3 ----

namespace {

struct BarCodeType {
  const char* stored;
  const char* shown;
};
constexpr BarCodeType kBarCodeTypes[] = {
    {"UPCA    ", "UPC Version A"},
    {"CODE-39 ", "Code-39"},
    {"INT2OF5 ", "Interleaved 2 of 5"},
    {"CODABAR ", "Codabar"},
};

struct Feature {
  const char* status;
  const char* question;
  int active_column, inactive_column;
};
constexpr Feature kMultiplier{"Price multiplier feature is ", " price multiplier feature?", 66, 68};
constexpr Feature kVendorCode{"Vendor's product code feature is ", " vendor's product code feature?", 71, 73};
constexpr Feature kBarCoding{"Bar-coding feature is ", " bar-coding feature?", 60, 62};

// Offers one feature; true when the answer is "Y".
bool OfferFeature(Run& r, const Feature& f, bool active) {
  put(r, 19, 18, std::string(f.status) + (active ? "active" : "not active") + ".");
  put(r, 20, 18, std::string("Do you wish to ") + (active ? "cancel" : "activate") + f.question);
  const EditFieldOut out = AskAnswer(r, 20, active ? f.active_column : f.inactive_column, "N");
  put(r, 19, 18, std::string(56, ' '));
  put(r, 20, 18, std::string(56, ' '));
  return out.exit_key.empty() && out.value.substr(0, 1) == "Y";
}

// The type window; the stored type when the window is left without a choice.
std::string PickBarCodeType(Run& r, const std::string& stored) {
  PickOptionsIn in;
  in.title = "Bar-code Type";
  for (const BarCodeType& t : kBarCodeTypes) in.options.push_back(t.shown);
  in.count = static_cast<int>(in.options.size());
  in.choice = 1;
  for (int i = 0; i < in.count; ++i)
    if (stored == kBarCodeTypes[i].stored) in.choice = i + 1;
  const PickOptionsOut out = PickOptions(r, in);
  if (out.choice < 1 || out.choice > in.count) return stored;
  return kBarCodeTypes[out.choice - 1].stored;
}

bool on(const std::string& h, size_t offset) { return h[offset] == 'Y'; }

}  // namespace

void SetFeatureSwitches(Run& r) {
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  DrawShadowedBox(r, 5, 15, 22, 76);
  put(r, 7, 23, "PRICE MULTIPLIER & VENDOR'S PRODUCT CODE");
  put(r, 8, 23, repeat(cb.box3_chars[1], 40));
  const char* lines[] = {
      "Your company may be able to use a price multiplier",
      "during invoicing. This feature allows you, for example,",
      "to sell 10 pieces of wood each 5 feet in length (for a",
      "total of 50 feet) at a price of $2.45 per foot.",
      "The vendor's product code option allows you to call up",
      "your inventory by either your product code, or the",
      "product code used by your supplier.",
      "You may specify whether you are using serial inventory.",
  };
  for (int i = 0; i < 8; ++i) put(r, 10 + i, 18, lines[i]);

  const int n = kSwitchInventoryFile;
  ft.open(n, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  const std::string h = CurrentHeader(r, n);
  // On a grid site bytes 13-22 hold the grid's size while the grid is on, and the grid switch is
  // the grid set-up's: neither is this entry's to change.
  const bool grid_site = SiteSerialForm(r) == SerialForm::Grid;
  const bool grid_on = grid_site && on(h, kSerialGridOn);

  const bool multiplier = on(h, kPriceMultiplierOn);
  if (OfferFeature(r, kMultiplier, multiplier)) {
    ScopedFileLock lock(r, n);
    std::string now = CurrentHeader(r, n);
    now[kPriceMultiplierOn] = multiplier ? 'N' : 'Y';
    if (multiplier && ft.records_in_file(n) > 0) {
      // Cancelled: no item stays priced by the multiplier, deleted ones included.
      const int32_t items = ft.checked_count(n, FileTable::CountRule::AtMost);
      flush_screen_now(r);
      constexpr int32_t kBlock = 1024;
      for (int32_t first = 2; first <= items + 1; first += kBlock) {
        const int32_t take = std::min(kBlock, items + 2 - first);
        std::string block = ft.read_block(n, first, take);
        for (int32_t i = 0; i < take; ++i) block[static_cast<size_t>(i) * kItemRecordLength + kMultiplierPriced] = 'N';
        ft.write_block(n, first, block);
      }
      // Read again after the item pass: only the one switch changes.
      now = CurrentHeader(r, n);
      now[kPriceMultiplierOn] = 'N';
    }
    ft.write(n, 1, now);
  }

  const bool vendor_code = on(h, kVendorCodeAliasOn);
  const bool vendor_code_now = OfferFeature(r, kVendorCode, vendor_code) ? !vendor_code : vendor_code;
  if (vendor_code_now != vendor_code)
    ChangeHeader(r, n, [&](std::string& now) { now[kVendorCodeAliasOn] = vendor_code_now ? 'Y' : 'N'; });

  if (vendor_code_now && !grid_on) {
    const bool bar_coding = on(h, kBarCodingOn);
    const std::string stored = h.substr(kBarCodeType, kBarCodeTypeWidth);
    const bool toggle = OfferFeature(r, kBarCoding, bar_coding);
    std::string type = stored;
    if (toggle != bar_coding) type = PickBarCodeType(r, stored);
    if (toggle || type != stored)
      ChangeHeader(r, n, [&](std::string& now) {
        if (toggle) now[kBarCodingOn] = bar_coding ? 'N' : 'Y';
        now.replace(kBarCodeType, kBarCodeTypeWidth, type);
      });
  }

  if (!grid_site) ChangeHeader(r, n, [&](std::string& now) { now[kSerialGridOn] = 'N'; });
  ft.close(n);
}

// ---- The menu ----

namespace {

struct MenuEntry {
  std::string text;
  void (*job)(Run&);     // null with no chain: the entry's job is not built yet
  const char* chain;     // the program the entry starts, or null
  std::string message;   // the leaving message of a chain
  bool bulk = false;     // refused while a change of code is unfinished
};

std::vector<MenuEntry> MenuTable(const ContextBlock& cb) {
  const std::string tax = TaxWord(cb);
  return {
      {"Remove deleted items from inventory file", RemoveDeletedItems, nullptr, "", true},
      {"Set up central warehouse", SetUpCentralWarehouse, nullptr, ""},
      {"Price multiplier and vendor product code", SetFeatureSwitches, nullptr, ""},
      {"Reset selected inventory amounts to zero", ResetInventoryAmounts, nullptr, "", true},
      {"Revise inventory information", ReviseInventory, nullptr, "", true},
      {"Update product lines", EditProductLines, nullptr, ""},
      {"Create multidivisional inventory", nullptr, "ZQMD", "Loading multidivisional inventory program", true},
      {"Remove all products for a selected division", RemoveDivisionProducts, nullptr, "", true},
      {"Change inventory default " + tax + " rates", nullptr, "ZQTR", "Loading update " + tax + " rates program"},
      {"Change inventory code", ChangeProductCode, nullptr, ""},
  };
}

void NotAvailable(Run& r, const std::string& text) {
  r.kb().bell();
  ShowMessageAndWait(r, text, 24, r.cb.colour_message);
}

}  // namespace

}  // namespace zqtl

void run_zqtl(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQTL");
  StartSteps steps;
  steps.access_code = "ZQTL";
  steps.negative_printer_code = true;
  steps.reading_message = false;
  program_start(r, steps);
  // A removal stopped while it put its work copies in place is finished before anything else.
  zqtl::FinishInterruptedRemoval(r);

  const std::vector<zqtl::MenuEntry> entries = zqtl::MenuTable(cb);
  ProgramMenuIn menu;
  menu.title = "Inventory Utilities Menu";
  menu.count = static_cast<int>(entries.size());
  for (const zqtl::MenuEntry& e : entries) menu.actions.push_back(e.text);

  std::string target, message;
  while (target.empty()) {
    r.scr().color(cb.colour_text, cb.colour_background);
    r.scr().cls();
    const ProgramMenuOut out = RunProgramMenu(r, menu);
    if (out.choice == "M") {
      target = "MENU";
      message = "Loading master menu";
      break;
    }
    if (out.key == cb.key_exit) {
      target = "MENU";
      message = "Returning to Inventory Management Menu";
      break;
    }
    const int choice = std::atoi(out.choice.c_str());
    if (choice < 1 || choice > menu.count) continue;
    menu.choice = out.choice;
    const zqtl::MenuEntry& e = entries[static_cast<size_t>(choice - 1)];
    if (e.bulk && CodeChangePending(r)) {
      zqtl::NotAvailable(r, "A change of code was cut short. Finish it first with entry 10.");
    } else if (e.chain) {
      if (program_installed(r, e.chain)) {
        target = e.chain;
        message = e.message;
      } else {
        zqtl::NotAvailable(r, e.text + " (" + e.chain + ") is not installed yet.");
      }
    } else if (e.job) {
      r.scr().color(cb.colour_text, cb.colour_background);
      e.job(r);
    } else {
      zqtl::NotAvailable(r, e.text + " is not available yet.");
    }
  }
  r.scr().color(cb.colour_foreground, cb.colour_background);
  r.scr().locate(24, 1);
  r.scr().print(std::string(79, ' '));
  leave_to_program(r, target, message);
}

}  // namespace cvx
