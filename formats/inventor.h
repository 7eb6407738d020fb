// INVENTOR.RND: the item master. Record 1 is the header of module switches, records 2 to
// item_count + 1 the 256-byte items (item i is record i + 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kItemRecordLength = 256;
constexpr size_t kInventoryHeaderLength = 256;
constexpr const char* kDeletedProductCode = "*@*@*@*@*@*@";
constexpr const char* kNonStockCode = "NON         ";

// Bytes 13-22 are read one of two ways, by serial_grid_on.
constexpr FieldSpec kInventoryHeaderFields[] = {
    {"item_count", 0, 2},
    {"central_division", 2, 2},
    {"created_date", 4, 6},
    {"price_multiplier_on", 10, 1},
    {"vendor_code_alias_on", 11, 1},
    {"serial_grid_on", 12, 1},
    {"overlaid", 13, 10},
    {"reserved", 23, 233},
};
constexpr FieldSpec kInventoryHeaderGridFields[] = {
    {"grid_rows", 13, 2},
    {"grid_columns", 15, 2},
    {"reserved", 17, 6},
};
constexpr FieldSpec kInventoryHeaderBarCodeFields[] = {
    {"bar_coding_on", 13, 1},
    {"bar_code_type", 14, 8},
    {"bar_code_extra", 22, 1},
};

struct InventoryHeader {
  int16_t item_count = 0;
  std::string central_division;
  std::string created_date;
  std::string price_multiplier_on;
  std::string vendor_code_alias_on;
  std::string serial_grid_on;
  std::string overlaid;  // 10 bytes; see the readings below
  std::string reserved;
};
InventoryHeader decode_inventory_header(std::string_view rec);
std::string encode(const InventoryHeader& h);

// The header ZQMT writes into an empty file: count 0, switches "YNN", a zero grid, blanks.
InventoryHeader new_inventory_header(std::string_view division, std::string_view accounting_date);

// The two readings of the overlaid bytes, raw.
int16_t stored_grid_rows(const InventoryHeader& h);
int16_t stored_grid_columns(const InventoryHeader& h);
std::string stored_bar_coding_on(const InventoryHeader& h);
std::string stored_bar_code_type(const InventoryHeader& h);
void set_grid_size(InventoryHeader& h, int16_t rows, int16_t columns);          // bytes 13-16
void set_bar_coding(InventoryHeader& h, std::string_view on, std::string_view type);  // bytes 13-21

bool switch_on(std::string_view s);  // "Y" is on; anything else off

// Item maintenance's reading of a header: the central division only when not blank, bar coding
// only under the alias switch, and the grid clamped (rows outside 1..1024 to 1024, columns to 1).
struct HeaderSettings {
  int item_count = 0;
  std::string central_division;  // empty: none
  bool price_multiplier_on = false;
  bool vendor_code_alias_on = false;
  bool serial_grid_on = false;
  bool bar_coding_on = false;
  std::string bar_code_type;
  int grid_rows = 1;
  int grid_columns = 1;
};
HeaderSettings read_header_settings(const InventoryHeader& h);
HeaderSettings settings_without_header();  // no header yet: a 1 by 1 grid

// Stock transaction entry's reading of the grid: both values outside 1..1024 become 1, and 1 by 1
// without the switch.
struct GridSize {
  int rows = 1;
  int columns = 1;
};
GridSize transaction_grid_size(const InventoryHeader& h);

struct ItemRecord {
  std::string product_code;
  std::string division;
  std::string description;
  std::string product_line;
  std::string unit_of_measure;
  float qty_committed = 0;
  std::string substitute_code;
  double list_price = 0;
  double price_1 = 0;
  float qty_break_1 = 0;
  double price_2 = 0;
  float qty_break_2 = 0;
  double price_3 = 0;
  float qty_break_3 = 0;
  double price_4 = 0;
  float qty_break_4 = 0;
  std::string bin_location;
  std::string vendor_code;
  std::string vendor_product_code;
  int16_t lead_time_days = 0;
  float minimum_stock = 0;
  float order_quantity = 0;
  int16_t reserved_count = 0;
  double cost_1 = 0;
  std::string tax_flag_1;
  std::string tax_flag_2;
  std::string product_type;
  int16_t bom_head = 0;
  int16_t reserved_link = 0;
  float qty_back_ordered = 0;
  float qty_on_order = 0;
  float qty_1 = 0;
  double cost_2 = 0;
  float qty_2 = 0;
  std::string reserved_code;
  float default_tax_rate = 0;
  std::string reserved_flag_a;
  std::string reserved_flag_b;
  float reserved_amount = 0;
  double per_quantity = 1;
  int16_t sales_rec_year1 = 0;
  int16_t sales_rec_year2 = 0;
  int16_t sales_rec_year3 = 0;
  double purchase_cost = 0;
  std::string multiplier_priced;
  float price_multiplier = 0;
  int32_t history_first = 0;
  int32_t history_last = 0;
  int32_t serial_first = 0;
  std::string reserved;  // bytes 254-255, carried with the record
};

constexpr FieldSpec kItemRecordFields[] = {
    {"product_code", 0, 12},        {"division", 12, 2},          {"description", 14, 35},
    {"product_line", 49, 3},        {"unit_of_measure", 52, 2},   {"qty_committed", 54, 4},
    {"substitute_code", 58, 12},    {"list_price", 70, 8},        {"price_1", 78, 8},
    {"qty_break_1", 86, 4},         {"price_2", 90, 8},           {"qty_break_2", 98, 4},
    {"price_3", 102, 8},            {"qty_break_3", 110, 4},      {"price_4", 114, 8},
    {"qty_break_4", 122, 4},        {"bin_location", 126, 8},     {"vendor_code", 134, 6},
    {"vendor_product_code", 140, 12}, {"lead_time_days", 152, 2}, {"minimum_stock", 154, 4},
    {"order_quantity", 158, 4},     {"reserved_count", 162, 2},   {"cost_1", 164, 8},
    {"tax_flag_1", 172, 1},         {"tax_flag_2", 173, 1},       {"product_type", 174, 1},
    {"bom_head", 175, 2},           {"reserved_link", 177, 2},    {"qty_back_ordered", 179, 4},
    {"qty_on_order", 183, 4},       {"qty_1", 187, 4},            {"cost_2", 191, 8},
    {"qty_2", 199, 4},              {"reserved_code", 203, 2},    {"default_tax_rate", 205, 4},
    {"reserved_flag_a", 209, 1},    {"reserved_flag_b", 210, 1},  {"reserved_amount", 211, 4},
    {"per_quantity", 215, 8},       {"sales_rec_year1", 223, 2},  {"sales_rec_year2", 225, 2},
    {"sales_rec_year3", 227, 2},    {"purchase_cost", 229, 8},    {"multiplier_priced", 237, 1},
    {"price_multiplier", 238, 4},   {"history_first", 242, 4},    {"history_last", 246, 4},
    {"serial_first", 250, 4},       {"reserved", 254, 2},
};

// The fields a stock posting changes in place.
constexpr size_t kItemCost1 = field_spec(kItemRecordFields, "cost_1").offset;
constexpr size_t kItemOnOrder = field_spec(kItemRecordFields, "qty_on_order").offset;
constexpr size_t kItemQty1 = field_spec(kItemRecordFields, "qty_1").offset;
constexpr size_t kItemCost2 = field_spec(kItemRecordFields, "cost_2").offset;
constexpr size_t kItemQty2 = field_spec(kItemRecordFields, "qty_2").offset;
constexpr size_t kItemHistoryFirst = field_spec(kItemRecordFields, "history_first").offset;
constexpr size_t kItemHistoryLast = field_spec(kItemRecordFields, "history_last").offset;

ItemRecord decode_item_record(std::string_view rec);
std::string encode(const ItemRecord& r);

// A record as ZQMT adds it, before the edit screen's values go in: blanks and zeros, per 1,
// "N" multiplier pricing, "F" in reserved_flag_b, and the tax defaults of the country code.
ItemRecord new_item_record(std::string_view product_code, std::string_view division, std::string_view country_code,
                           float division_tax_rate_2);

bool is_deleted_item(const ItemRecord& r);
bool is_non_stock_code(std::string_view product_code);

float stock_on_hand(const ItemRecord& r);
// Item maintenance's average: quantities and costs rounded to 4 places first; cost_1 when the
// rounded quantities do not sum above 0.
double average_cost(const ItemRecord& r);
// The divisor for costs and prices: per_quantity, or 1 when that is 0 or less.
double units_per_price(const ItemRecord& r);

}  // namespace cvx
