// SYSPARAM.RND: the suite's system parameter file, 73-byte records addressed by fixed numbers
// (1 division count, 2 switches, 3-5 fiscal years, 7.. divisions). No count header of the usual kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kSysparamRecordLength = 73;
constexpr int kDivisionCountRecordNumber = 1;
constexpr int kSystemSwitchRecordNumber = 2;
constexpr int kFirstFiscalYearRecordNumber = 3;  // 3 last, 4 current, 5 next
constexpr int kFirstDivisionRecordNumber = 7;    // division i is record 6 + i
constexpr size_t kMaxDivisionTable = 34;         // entries the context block can carry

// Record 1.
constexpr FieldSpec kDivisionCountRecordFields[] = {
    {"division_record_count", 0, 2},
    {"reserved", 2, 71},
};
struct DivisionCountRecord {
  int16_t division_record_count = 0;
  std::string reserved;  // not read; kept as read
};
DivisionCountRecord decode_division_count_record(std::string_view rec);
std::string encode(const DivisionCountRecord& r);

// Record 2. Only byte 27 belongs to this module; the others pass through untouched.
constexpr FieldSpec kSystemSwitchRecordFields[] = {
    {"reserved_before", 0, 27},
    {"central_warehouse_flag", 27, 1},
    {"reserved_after", 28, 45},
};
struct SystemSwitchRecord {
  std::string reserved_before;
  std::string central_warehouse_flag = "N";
  std::string reserved_after;
};
SystemSwitchRecord decode_system_switch_record(std::string_view rec);
std::string encode(const SystemSwitchRecord& r);

// Records 3, 4, 5. The year code is the "yy" of the twelfth period end, not a field of its own.
constexpr size_t kFiscalYearCodeOffset = 67;
constexpr FieldSpec kFiscalYearRecordFields[] = {
    {"year_defined_marker", 0, 1},
    {"period_end_dates[1]", 1, 6},   {"period_end_dates[2]", 7, 6},   {"period_end_dates[3]", 13, 6},
    {"period_end_dates[4]", 19, 6},  {"period_end_dates[5]", 25, 6},  {"period_end_dates[6]", 31, 6},
    {"period_end_dates[7]", 37, 6},  {"period_end_dates[8]", 43, 6},  {"period_end_dates[9]", 49, 6},
    {"period_end_dates[10]", 55, 6}, {"period_end_dates[11]", 61, 6}, {"period_end_dates[12]", 67, 6},
};
struct FiscalYearRecord {
  std::string year_defined_marker;
  std::array<std::string, 12> period_end_dates;  // [0] is period 1
  bool defined() const { return year_defined_marker == "@"; }
  std::string fiscal_year_code() const { return period_end_dates[11].substr(0, 2); }
};
FiscalYearRecord decode_fiscal_year_record(std::string_view rec);
std::string encode(const FiscalYearRecord& r);

// Records 7 .. 6 + n, one per division and profit centre.
constexpr FieldSpec kDivisionRecordFields[] = {
    {"division_code", 0, 2},      {"division_title", 2, 29},     {"division_rate_a", 31, 4},
    {"division_tax_rate", 35, 4}, {"profit_centre_code", 39, 2}, {"reserved", 41, 32},
};
struct DivisionRecord {
  std::string division_code;
  std::string division_title;
  float division_rate_a = 0;
  float division_tax_rate = 0;
  std::string profit_centre_code;
  std::string reserved;
};
DivisionRecord decode_division_record(std::string_view rec);
std::string encode(const DivisionRecord& r);

// The switch rewrite: byte 27 replaced, the other 72 bytes as read.
std::string with_central_warehouse_flag(std::string_view record2, char flag);

// "000000" with characters 2y-1..2y the code of year y when its record starts with "@". The
// records are those of years 1, 2, 3 as read (an empty string for a record not read).
std::string sales_year_codes(const std::array<std::string, 3>& fiscal_year_records);

// The distinct divisions of the table in table order, each element the first `width` characters of
// its first entry, sorted on the 2-character code only when the table was not in ascending order.
std::vector<std::string> build_division_list(const std::vector<std::string>& division_table, size_t width);

}  // namespace cvx
