// Line files of other modules of which only the product code is used: RBBODY.RND (137 bytes, code
// at offset 13) and POBODY.RND (purchase-order lines, 256 bytes, code at offset 6). Record 1 of each
// holds a 2-byte record count.
// Decode keeps the whole record and encode writes the product code over it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kRbLineFile[] = "RBBODY";
inline constexpr char kPurchaseOrderLineFile[] = "POBODY";

inline constexpr size_t kRbLineRecordLength = 137;
inline constexpr size_t kPurchaseOrderLineRecordLength = 256;

inline constexpr FieldSpec kRbLineHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 135},
};

inline constexpr FieldSpec kRbLineRecordFields[] = {
    {"reserved_1", 0, 13},
    {"product_code", 13, 12},
    {"reserved_2", 25, 112},
};

struct RbLineRecord {
  std::string product_code;  // 12
  std::string raw;
};
RbLineRecord decode_rb_line_record(std::string_view rec);
std::string encode(const RbLineRecord& r);

inline constexpr FieldSpec kPurchaseOrderLineHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 254},
};

inline constexpr FieldSpec kPurchaseOrderLineRecordFields[] = {
    {"reserved_1", 0, 6},
    {"product_code", 6, 12},
    {"reserved_2", 18, 238},
};

struct PurchaseOrderLineRecord {
  std::string product_code;  // 12
  std::string raw;
};
PurchaseOrderLineRecord decode_purchase_order_line_record(std::string_view rec);
std::string encode(const PurchaseOrderLineRecord& r);

}  // namespace cvx
