// The stocktaking files of a division, written by the suite's stocktaking programs:
// INSTK<dv>.RND (one record per item, 64 bytes) and INTAGS<dv>.RND (one record per count tag,
// 40 bytes). Record 1 of each is the header with the 2-byte record count at offset 0; INSTK records
// stand in ascending product-code order. An item's tags are chained from `first_tag` through
// `next_tag`, a link of 0 or less ending the chain.
// Decode keeps the whole record and encode writes the known fields over it: the reserved bytes
// belong to the stocktaking programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kStocktakeFilePrefix[] = "INSTK";
inline constexpr char kCountTagFilePrefix[] = "INTAGS";

inline constexpr size_t kStocktakeRecordLength = 64;
inline constexpr size_t kCountTagRecordLength = 40;

// The tags of one stock record that a reader holds at once.
inline constexpr int kTagListCapacity = 100;

// Base names of a division's files: division "01" gives INSTK01 and INTAGS01.
std::string stocktake_base_name(std::string_view division);
std::string count_tag_base_name(std::string_view division);

inline constexpr FieldSpec kStocktakeHeaderFields[] = {
    {"record_count", 0, 2},
    {"stocktake_date", 2, 6},
    {"reserved_1", 8, 56},
};

struct StocktakeHeader {
  int16_t record_count = 0;
  std::string stocktake_date;  // yymmdd
  std::string raw;
};
StocktakeHeader decode_stocktake_header(std::string_view rec);
std::string encode(const StocktakeHeader& r);

inline constexpr FieldSpec kStocktakeRecordFields[] = {
    {"product_code", 0, 12},
    {"division", 12, 2},
    {"frozen_qty_1", 14, 4},
    {"frozen_qty_2", 18, 4},
    {"frozen_cost_1", 22, 8},
    {"frozen_cost_2", 30, 8},
    {"counted_qty", 38, 4},
    {"item_record", 42, 2},
    {"first_tag", 44, 2},
    {"product_line", 46, 3},
    {"reserved_value", 49, 8},
    {"count_equals_book", 57, 1},
    {"reserved_1", 58, 6},
};

struct StocktakeRecord {
  std::string product_code;  // 12
  std::string division;      // 2
  float frozen_qty_1 = 0;    // book quantity in two parts, valued at the two costs
  float frozen_qty_2 = 0;
  double frozen_cost_1 = 0;
  double frozen_cost_2 = 0;
  float counted_qty = 0;
  int16_t item_record = 0;        // INVENTOR record of the item, to be checked before use
  int16_t first_tag = 0;          // INTAGS record; 0 or less = no tag
  std::string product_line;       // 3
  std::string count_equals_book;  // 1; "1" = the count is the book quantity
  std::string raw;

  bool count_is_book() const { return count_equals_book == "1"; }
};
StocktakeRecord decode_stocktake_record(std::string_view rec);
std::string encode(const StocktakeRecord& r);

inline constexpr FieldSpec kCountTagHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 38},
};

struct CountTagHeader {
  int16_t record_count = 0;
  std::string raw;
};
CountTagHeader decode_count_tag_header(std::string_view rec);
std::string encode(const CountTagHeader& r);

inline constexpr FieldSpec kCountTagRecordFields[] = {
    {"tag_number", 0, 6},
    {"product_code", 6, 12},
    {"division", 18, 2},
    {"count", 20, 4},
    {"units_per_count", 24, 4},
    {"tag_quantity", 28, 4},
    {"next_tag", 32, 2},
    {"reserved_link", 34, 2},
    {"reserved_1", 36, 4},
};

struct CountTagRecord {
  std::string tag_number;    // 6, compared as text
  std::string product_code;  // 12
  std::string division;      // 2
  float count = 0;
  float units_per_count = 0;
  float tag_quantity = 0;
  int16_t next_tag = 0;  // next tag of the same stock record; 0 or less = last
  std::string raw;
};
CountTagRecord decode_count_tag_record(std::string_view rec);
std::string encode(const CountTagRecord& r);

}  // namespace cvx
