/*
 * Loads SYSPARAM into the context block: the division table, the three fiscal year records, the
 * sales year labels and the central warehouse switch. The loading functions each open the file
 * under the number given, read and close it again, so LoadSystemParameters can run them one after
 * another under the same number. An empty file gives no divisions and empty year records, and
 * leaves the warehouse switch in the block as it was.
 */
#include "lib/data/sysparam.h"

#include <algorithm>
#include <array>

#include "formats/codec.h"
#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

// The table is used from index 1, and the size test keeps the loop inside it even if the count is
// too large.
bool DivisionInTable(const ContextBlock& cb, const std::string& division) {
  for (int i = 1; i <= cb.division_count && i < static_cast<int>(cb.division_table.size()); ++i)
    if (cb.division_table[i].substr(0, 2) == division) return true;
  return false;
}

namespace {

void open_sysparam(Run& r, int n) { r.files().open(n, DataFileName(r.cb, "SYSPARAM"), kSysparamRecordLength); }

// The record if the file holds it, else empty (a record past the end reads as zeros).
std::string held_record(Run& r, int n, int k) {
  return r.files().records_in_file(n) >= k ? r.files().read(n, k) : std::string();
}

}  // namespace

std::vector<std::string> LoadDivisionTable(Run& r, int n, size_t list_width) {
  ContextBlock& cb = r.cb;
  open_sysparam(r, n);
  const int32_t records = r.files().records_in_file(n);
  int count = 0;
  if (records > 0) {
    count = decode_division_count_record(r.files().read(n, kDivisionCountRecordNumber)).division_record_count;
    // A file that ends before the first division record would give a negative number, hence the 0.
    const int held = std::max(0, records - (kFirstDivisionRecordNumber - 1));
    // The block has room for 34 entries: more would run past it, and a count naming records the
    // file does not hold would fill the table with zeros.
    if (count > held || count < 0) {
      // With 3 records held, a count of 5 becomes 3 and a count of -1 becomes 0.
      count = std::clamp(count, 0, held);
      ShowMessageAndWait(r, "SYSPARAM is damaged: only " + std::to_string(count) + " division records could be read.",
                         24, cb.colour_message);
    }
    if (count > static_cast<int>(kMaxDivisionTable)) {
      ShowMessageAndWait(r,
                         "SYSPARAM holds " + std::to_string(count) + " division records; only the first " +
                             std::to_string(kMaxDivisionTable) + " can be used.",
                         24, cb.colour_message);
      count = static_cast<int>(kMaxDivisionTable);
    }
  }
  cb.division_count = static_cast<int16_t>(count);
  std::vector<std::string> table;
  // Entries past the count keep their old contents, so readers of the table must stop at
  // division_count.
  for (int i = 1; i <= count; ++i) {
    cb.division_table[i] = r.files().read(n, kFirstDivisionRecordNumber - 1 + i);
    table.push_back(cb.division_table[i]);
  }
  r.files().close(n);
  return build_division_list(table, list_width);
}

std::string LoadSalesYearCodes(Run& r, int n) {
  open_sysparam(r, n);
  std::array<std::string, 3> years;
  for (int y = 0; y < 3; ++y) years[y] = held_record(r, n, kFirstFiscalYearRecordNumber + y);
  r.files().close(n);
  return sales_year_codes(years);
}

void LoadFiscalYearRecords(Run& r, int n) {
  open_sysparam(r, n);
  for (int y = 0; y < 3; ++y) r.cb.fiscal_year_records[y] = held_record(r, n, kFirstFiscalYearRecordNumber + y);
  r.files().close(n);
}

// Returns "Y" or "N", or an empty string when the file has no records, so that a caller can tell
// "not set" from "N".
std::string ReadCentralWarehouseFlag(Run& r, int n) {
  open_sysparam(r, n);
  std::string flag;
  if (r.files().records_in_file(n) > 0) {
    std::string rec2 = r.files().read(n, kSystemSwitchRecordNumber);
    flag = decode_system_switch_record(rec2).central_warehouse_flag == "Y" ? "Y" : "N";
  }
  r.files().close(n);
  return flag;
}

void WriteCentralWarehouseFlag(Run& r, int n, const std::string& flag) {
  // A file the caller already has open is used as it is and stays open; only a file opened here is
  // closed here.
  const bool opened_here = !r.files().is_open(n);
  if (opened_here) open_sysparam(r, n);
  // A file the suite never set up gets blanks around the switch, not zeros.
  std::string rec2 = held_record(r, n, kSystemSwitchRecordNumber);
  if (rec2.empty()) rec2.assign(kSysparamRecordLength, ' ');
  const char c = flag == "Y" ? 'Y' : 'N';
  r.files().write(n, kSystemSwitchRecordNumber, with_central_warehouse_flag(rec2, c));
  // Set after the write, so the block and the file agree from then on. Any flag other than "Y" is
  // stored as N.
  r.cb.central_warehouse = std::string(1, c);
  if (opened_here) r.files().close(n);
}

void LoadSystemParameters(Run& r, int n) {
  LoadDivisionTable(r, n, 31);
  LoadFiscalYearRecords(r, n);
  std::string flag = ReadCentralWarehouseFlag(r, n);
  if (!flag.empty()) r.cb.central_warehouse = flag;
  // Needs the year records loaded above. The codes are two characters per year, so the second year
  // takes positions 2 and 3.
  const std::string codes = sales_year_codes(r.cb.fiscal_year_records);
  for (int y = 0; y < 3; ++y) {
    const std::string& year = r.cb.fiscal_year_records[y];
    if (year.empty() || year[0] != '@') continue;
    std::string& label = r.cb.sales_year_labels[y];
    // Padding to two characters gives the code its full place; whatever follows in a longer label
    // is kept.
    if (label.size() < 2) label.resize(2, ' ');
    label.replace(0, 2, codes.substr(2 * y, 2));
  }
}

}  // namespace cvx
