/*
 * Converts the fixed-number records of the system parameter file between raw text and structs, and
 * derives the year codes and the division list. A decode function and its encode use the same
 * offsets and lengths, so a field moved in one must move in the other and in the header's field
 * table. Nothing here opens a file: callers pass records in and get new values back. The switch
 * rewrite and the year codes work on raw records, without the structs.
 */
#include "formats/sysparam.h"

#include <algorithm>

#include "formats/codec.h"

namespace cvx {

using namespace codec;

namespace {
// The encoders lay their fields over these spaces. The fields of each layout add up to 73 bytes,
// for example 27 + 1 + 45 for the switches.
std::string blank_record() { return std::string(kSysparamRecordLength, ' '); }
}  // namespace

DivisionCountRecord decode_division_count_record(std::string_view rec) {
  DivisionCountRecord r;
  r.division_record_count = get_i16(rec, 0);
  r.reserved = get_text(rec, 2, 71);
  return r;
}

std::string encode(const DivisionCountRecord& r) {
  std::string rec = blank_record();
  put_i16(rec, 0, r.division_record_count);
  put_text(rec, 2, 71, r.reserved);
  return rec;
}

SystemSwitchRecord decode_system_switch_record(std::string_view rec) {
  SystemSwitchRecord r;
  r.reserved_before = get_text(rec, 0, 27);
  r.central_warehouse_flag = get_text(rec, 27, 1);
  r.reserved_after = get_text(rec, 28, 45);
  return r;
}

std::string encode(const SystemSwitchRecord& r) {
  std::string rec = blank_record();
  put_text(rec, 0, 27, r.reserved_before);
  put_text(rec, 27, 1, r.central_warehouse_flag);
  put_text(rec, 28, 45, r.reserved_after);
  return rec;
}

FiscalYearRecord decode_fiscal_year_record(std::string_view rec) {
  FiscalYearRecord r;
  r.year_defined_marker = get_text(rec, 0, 1);
  // Index k starts at byte 1 + 6k, so the twelfth date starts at 1 + 66 = 67, which is
  // kFiscalYearCodeOffset.
  for (size_t k = 0; k < 12; ++k) r.period_end_dates[k] = get_text(rec, 1 + 6 * k, 6);
  return r;
}

std::string encode(const FiscalYearRecord& r) {
  std::string rec = blank_record();
  put_text(rec, 0, 1, r.year_defined_marker);
  for (size_t k = 0; k < 12; ++k) put_text(rec, 1 + 6 * k, 6, r.period_end_dates[k]);
  return rec;
}

DivisionRecord decode_division_record(std::string_view rec) {
  DivisionRecord r;
  r.division_code = get_text(rec, 0, 2);
  r.division_title = get_text(rec, 2, 29);
  r.division_rate_a = get_f32(rec, 31);
  r.division_tax_rate = get_f32(rec, 35);
  r.profit_centre_code = get_text(rec, 39, 2);
  r.reserved = get_text(rec, 41, 32);
  return r;
}

std::string encode(const DivisionRecord& r) {
  std::string rec = blank_record();
  put_text(rec, 0, 2, r.division_code);
  put_text(rec, 2, 29, r.division_title);
  put_f32(rec, 31, r.division_rate_a);
  put_f32(rec, 35, r.division_tax_rate);
  put_text(rec, 39, 2, r.profit_centre_code);
  put_text(rec, 41, 32, r.reserved);
  return rec;
}

std::string with_central_warehouse_flag(std::string_view record2, char flag) {
  std::string rec(record2);
  // A short record read from a damaged file still gets its full length, so byte 27 exists.
  if (rec.size() < kSysparamRecordLength) rec.resize(kSysparamRecordLength, ' ');
  rec[27] = flag;
  return rec;
}

std::string sales_year_codes(const std::array<std::string, 3>& fiscal_year_records) {
  std::string codes = "000000";
  for (size_t y = 0; y < 3; ++y) {
    const std::string& rec = fiscal_year_records[y];
    // The empty test must come first, since an unread record has no mark to look at. An undefined
    // year keeps its "00": years 24 and 26 around an undefined one give "240026".
    if (!rec.empty() && rec[0] == '@') {
      std::string code = get_text(rec, kFiscalYearCodeOffset, 2);
      codes[2 * y] = code[0];
      codes[2 * y + 1] = code[1];
    }
  }
  return codes;
}

std::vector<std::string> build_division_list(const std::vector<std::string>& division_table, size_t width) {
  std::vector<std::string> list;
  bool sorted = true;
  for (const std::string& entry : division_table) {
    std::string element = entry.substr(0, std::min(width, entry.size()));
    std::string code = element.substr(0, std::min<size_t>(2, element.size()));
    bool seen = std::any_of(list.begin(), list.end(), [&](const std::string& e) { return e.compare(0, 2, code) == 0; });
    // Repeats are dropped before the order test, so 01, 02, 01 still counts as sorted, while 01,
    // 03, 02 does not.
    if (seen) continue;
    if (!list.empty() && code < list.back().substr(0, 2)) sorted = false;
    list.push_back(std::move(element));
  }
  // The codes are distinct by now, so any sort on them gives the order of the heap sort.
  if (!sorted)
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return a.substr(0, 2) < b.substr(0, 2); });
  return list;
}

}  // namespace cvx
