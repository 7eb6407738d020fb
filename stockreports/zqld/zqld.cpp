/*
 * Starts and ends a run of the ledger and passes each prompt number to the method that asks it.
 * The constructor gives the report skeleton its texts and rows, and the skeleton's run() drives
 * the overridden steps. load() must come before start_checks(), which works on the overflow count
 * read there. The work file opened at the end of load() is the one resource with its own clean-up:
 * leaving() deletes it, and run_zqld deletes it again if the program ends another way.
 */
#include "stockreports/zqld/zqld.h"

#include <algorithm>
#include <set>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/index_search.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"

namespace cvx {

CVX_PROGRAM("ZQLD", run_zqld);

namespace zqld {

namespace {

// In prompt order: entry 0 belongs to prompt 1, and the numbers must agree with the switch in
// ask_prompt.
const std::vector<std::string> kLabels = {
    "Please specify division to print",        "Please specify product code to start",
    "Please specify product code to stop",     "Please specify product line to print",
    "Please specify ship to code to start",    "Please specify ship to code to stop",
    "Please specify vendor code to start",     "Please specify vendor code to stop",
    "Please specify transaction date to start", "Please specify transaction date to stop",
    "Please specify salesrep",                 "Please specify sort type",
};

// Prompt k on its fixed row: 0 is an empty row of the screen.
const std::vector<int> kPromptRows = {1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 0, 11, 0, 12};

}  // namespace

std::string TypeName(int trans_type) {
  if (trans_type >= 1 && trans_type <= 9) return history_type_name(trans_type);
  return std::to_string(trans_type);
}

// Each "?" is replaced by the character of the line before comparing. "H?" is padded to "H? " and
// becomes "HW " against line "HW ", a match; against "EL " it becomes "HL " and fails. The padding
// counts too, so "H?" does not match a line with a third character.
bool ProductLineMatches(const std::string& selection, const std::string& line) {
  const std::string s = PadRight(selection, 3), l = PadRight(line, 3);
  if (s == "   ") return true;
  std::string pattern = s;
  for (size_t i = 0; i < 3; ++i)
    if (pattern[i] == '?') pattern[i] = l[i];
  return pattern == l;
}

std::string LastDayOfMonth(const std::string& yymmdd) {
  static const std::string kLengths = "312831303130313130313031";
  const int yy = std::atoi(yymmdd.substr(0, 2).c_str());
  // Clamped so that a month outside 1 to 12 cannot index past the 24 digits of the table.
  const int mm = std::clamp(std::atoi(yymmdd.substr(2, 2).c_str()), 1, 12);
  // Two digits a month: March reads from offset 4 and gives "31". For "920210" the table gives
  // "28", the leap year makes it "29", and the result is "920229".
  std::string day = kLengths.substr(static_cast<size_t>(mm - 1) * 2, 2);
  if (mm == 2 && IsLeapYear(yy)) day = "29";
  return yymmdd.substr(0, 4) + day;
}

Ledger::Ledger(Run& run) : ReportProgram(run) {
  access_code = "ZQLD";
  screen_title = "Inventory Transactions Ledger";
  prompt_table = kLabels;
  prompt_list = kPromptRows;
  // The ledger prints its own frame: no closing dashes, its own cancel line and page-break rule.
  frame_lines = false;
}

void Ledger::load() {
  FileTable& f = r.files();
  set_work_tag(r);

  divisions = LoadDivisionTable(r, kCustomerIndex, 22);
  LoadFiscalYearRecords(r, kCustomerIndex);
  f.close(kCustomerIndex);
  for (size_t y = 0; y < 3; ++y) years_defined[y] = cb.fiscal_year_records[y].substr(0, 1) == "@";

  OpenOtherFile(r, kCustomerIndex, OtherFile::Salesreps);
  std::set<std::string> seen;
  for (const SalesrepRecord& s : LoadSalesreps(r, kCustomerIndex))
    if (seen.insert(s.salesrep_code).second)
      salesreps.push_back(PadRight(s.salesrep_code, 3) + PadRight(s.salesrep_name, 25));
  f.close(kCustomerIndex);

  product_lines = LoadProductLineList(r, kCustomerIndex, kProductLineCapacity, ProductLineForm::Record, true).entries;

  // INDEX is read whole: a shuffle that a stop cut short is finished first (before AROVER takes
  // the number that the shuffle would use for INOVER).
  f.open(kInventory, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  FinishInterruptedShuffle(r, kIndex, kCustomerOverflow, kInventory);

  OpenOtherFile(r, kCustomerIndex, OtherFile::CustomerIndex);
  OpenOtherFile(r, kCustomerOverflow, OtherFile::CustomerOverflow);
  OpenOtherFile(r, kCustomers, OtherFile::Customers);
  f.open(kIndex, DataFileName(cb, "INDEX"), kIndexRecordLength);
  f.open(kHistory, DataFileName(cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  OpenOtherFile(r, kVendorIndex, OtherFile::VendorIndex);
  OpenOtherFile(r, kVendors, OtherFile::Vendors);
  // A negative count is taken as an empty file here and in the next two lines.
  customer_index_count = std::max(f.count(kCustomerIndex), 0);
  overflow_count = std::max(f.count(kCustomerOverflow), 0);
  vendor_index_count = std::max(f.count(kVendorIndex), 0);
  index_count = f.checked_count(kIndex, FileTable::CountRule::AtMost);
  // An empty INVENTOR has no header to decode; the alias option then stays off.
  if (f.records_in_file(kInventory) > 0)
    vendor_alias_on = decode_inventory_header(f.read(kInventory, 1)).vendor_code_alias_on == "Y";

  // Held exclusively, so that no other station empties it under this one; it starts empty.
  work_file = OpenTaggedWorkFile(r, kWorkFile, "ZQLD", kWorkRecordLength);
  f.truncate(kWorkFile, 0);
}

// Replaces the count from the file by the number of entries really loaded, and cuts the list to
// it, so both agree from here on. With an empty AROVER the list stays empty.
bool Ledger::start_checks() {
  if (overflow_count > 0) {
    LoadIndexResult l = LoadIndexArray(r, {6, 0, kCustomerOverflow, overflow_count});
    overflow_list = std::move(l.index_list);
    overflow_count = l.count;
    overflow_list.resize(static_cast<size_t>(overflow_count));
  }
  return true;
}

// May be called twice: the name is cleared after the deletion, and an empty name ends the call at
// once. That also covers a program that ends before the file was opened.
void Ledger::delete_work_file() {
  if (work_file.empty()) return;
  FileTable& f = r.files();
  // If the number still holds this very file it is deleted while held; if it was closed or serves
  // another file, the deletion goes by name.
  if (f.is_open(kWorkFile) && f.system_name(kWorkFile) == work_file) DeleteHeldFile(r, kWorkFile);
  else f.remove(work_file);
  work_file.clear();
}

ReportLeaving Ledger::leaving() {
  delete_work_file();
  return ReportProgram::leaving();
}

// In the paired prompts true asks for the start of the range and false for the stop. Prompt 12 is
// the default case.
void Ledger::ask_prompt(int number) {
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_item(true); break;
    case 3: ask_item(false); break;
    case 4: ask_product_line(); break;
    case 5: ask_customer(true); break;
    case 6: ask_customer(false); break;
    case 7: ask_vendor(true); break;
    case 8: ask_vendor(false); break;
    case 9: ask_date(true); break;
    case 10: ask_date(false); break;
    case 11: ask_salesrep(); break;
    default: ask_sort(); break;
  }
}

}  // namespace zqld

// The ledger object lives outside the try block so that the handler can still reach its work file.
// The exception is passed on because it carries where the program goes next.
void run_zqld(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQLD");
  zqld::Ledger p(r);
  try {
    p.run();
  } catch (const ProgramEnd&) {
    // Also when the printer selection leaves to MENU or the program stops on an error.
    p.delete_work_file();
    throw;
  }
}

}  // namespace cvx
