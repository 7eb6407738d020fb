// INSALE<yy>.RND: the sales figures of one fiscal year, one 400-byte record per item, reached only
// through the item's sales_rec_year pointer. Record 1 holds the record count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kSalesRecordLength = 400;

constexpr FieldSpec kSalesHeaderFields[] = {
    {"record_count", 0, 2},
    {"rest", 2, 398},
};
struct SalesHeader {
  int16_t record_count = 0;
  std::string rest;  // blanks as ZQTX writes the header
};
SalesHeader decode_sales_header(std::string_view rec);
std::string encode(const SalesHeader& h);

// The 48 figures are consecutive doubles from offset 14, twelve months of each kind.
constexpr FieldSpec kSalesHistoryRecordFields[] = {
    {"product_code", 0, 12},
    {"division", 12, 2},
    {"units_sold[1]", 14, 8}, {"units_sold[2]", 22, 8}, {"units_sold[3]", 30, 8}, {"units_sold[4]", 38, 8},
    {"units_sold[5]", 46, 8}, {"units_sold[6]", 54, 8}, {"units_sold[7]", 62, 8}, {"units_sold[8]", 70, 8},
    {"units_sold[9]", 78, 8}, {"units_sold[10]", 86, 8}, {"units_sold[11]", 94, 8}, {"units_sold[12]", 102, 8},
    {"sales_value[1]", 110, 8}, {"sales_value[2]", 118, 8}, {"sales_value[3]", 126, 8}, {"sales_value[4]", 134, 8},
    {"sales_value[5]", 142, 8}, {"sales_value[6]", 150, 8}, {"sales_value[7]", 158, 8}, {"sales_value[8]", 166, 8},
    {"sales_value[9]", 174, 8}, {"sales_value[10]", 182, 8}, {"sales_value[11]", 190, 8}, {"sales_value[12]", 198, 8},
    {"cost_of_sales[1]", 206, 8}, {"cost_of_sales[2]", 214, 8}, {"cost_of_sales[3]", 222, 8}, {"cost_of_sales[4]", 230, 8},
    {"cost_of_sales[5]", 238, 8}, {"cost_of_sales[6]", 246, 8}, {"cost_of_sales[7]", 254, 8}, {"cost_of_sales[8]", 262, 8},
    {"cost_of_sales[9]", 270, 8}, {"cost_of_sales[10]", 278, 8}, {"cost_of_sales[11]", 286, 8}, {"cost_of_sales[12]", 294, 8},
    {"units_received[1]", 302, 8}, {"units_received[2]", 310, 8}, {"units_received[3]", 318, 8}, {"units_received[4]", 326, 8},
    {"units_received[5]", 334, 8}, {"units_received[6]", 342, 8}, {"units_received[7]", 350, 8}, {"units_received[8]", 358, 8},
    {"units_received[9]", 366, 8}, {"units_received[10]", 374, 8}, {"units_received[11]", 382, 8}, {"units_received[12]", 390, 8},
    {"reserved_tail", 398, 2},
};
struct SalesHistoryRecord {
  std::string product_code;
  std::string division;
  std::array<double, 12> units_sold{};  // [m - 1] is fiscal month m
  std::array<double, 12> sales_value{};
  std::array<double, 12> cost_of_sales{};
  std::array<double, 12> units_received{};
  std::string reserved_tail;
};
SalesHistoryRecord decode_sales_history_record(std::string_view rec);
std::string encode(const SalesHistoryRecord& r);

// Fiscal month 1..12 of a period 1..36 (a remainder of 0 is month 12) and its year slot 1..3.
int fiscal_month(int fiscal_period);
int fiscal_year_slot(int fiscal_period);

}  // namespace cvx
