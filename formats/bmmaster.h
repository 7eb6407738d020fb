// BMMASTER.RND: bill-of-material lines, 82 bytes. Record 1 holds the 2-byte line count and the date
// of the last rebuild; records 2 .. count + 1 are lines, each in exactly one chain from an item's
// `bom_head` through `next_line`.
// Decode keeps the whole record and encode writes the known fields over it, so the other module's
// bytes survive a rebuild or a product-code change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kBillOfMaterialFile[] = "BMMASTER";

inline constexpr size_t kBillOfMaterialRecordLength = 82;

inline constexpr char kDeletedComponentCode[] = "*@*@*@*@*@*@";

inline constexpr FieldSpec kBillOfMaterialHeaderFields[] = {
    {"line_count", 0, 2},
    {"rebuilt_date", 2, 6},
    {"reserved_1", 8, 74},
};

struct BillOfMaterialHeader {
  int16_t line_count = 0;
  std::string rebuilt_date;  // yymmdd
  std::string raw;
};
BillOfMaterialHeader decode_bill_of_material_header(std::string_view rec);
std::string encode(const BillOfMaterialHeader& r);

inline constexpr FieldSpec kBillOfMaterialLineFields[] = {
    {"parent_code", 0, 12},
    {"division", 12, 2},
    {"reserved_text", 14, 6},
    {"reserved_1", 20, 1},
    {"component_code", 21, 12},
    {"reserved_2", 33, 35},
    {"quantity", 68, 4},
    {"reserved_3", 72, 8},
    {"next_line", 80, 2},
};

struct BillOfMaterialLine {
  std::string parent_code;     // 12, the assembly
  std::string division;        // 2
  std::string reserved_text;   // 6, the phase of the line
  std::string component_code;  // 12; "*@*@*@*@*@*@" = deleted line
  float quantity = 0;          // of the component per unit of the parent
  int16_t next_line = 0;       // next line of the chain; 0 = end
  std::string raw;

  bool deleted() const { return component_code == kDeletedComponentCode; }
};
BillOfMaterialLine decode_bill_of_material_line(std::string_view rec);
std::string encode(const BillOfMaterialLine& r);

}  // namespace cvx
