// Files of the payables module: APVEND.RND (vendors, 280 bytes) and APINDEX.RND (sorted vendor
// index, 8-byte PartyIndexEntry records, formats/arfiles.h). Record 1 of APVEND holds the record
// count at offset 0 and a second count of the payables module at offset 2.
// Decode keeps the whole record and encode writes the known fields over it, so the payables
// module's own bytes survive a rewrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/arfiles.h"
#include "formats/fields.h"

namespace cvx {

inline constexpr char kVendorFile[] = "APVEND";
inline constexpr char kVendorIndexFile[] = "APINDEX";

inline constexpr size_t kVendorRecordLength = 280;

inline constexpr FieldSpec kVendorHeaderFields[] = {
    {"record_count", 0, 2},
    {"second_header_count", 2, 2},
    {"reserved_1", 4, 276},
};

struct VendorHeader {
  int16_t record_count = 0;
  int16_t second_header_count = 0;  // 0: the payables module holds no vendors
  std::string raw;
};
VendorHeader decode_vendor_header(std::string_view rec);
std::string encode(const VendorHeader& r);

inline constexpr FieldSpec kVendorRecordFields[] = {
    {"vendor_code", 0, 6},
    {"vendor_name", 6, 30},
    {"reserved_1", 36, 229},
    {"history_first", 265, 4},
    {"history_last", 269, 4},
    {"reserved_2", 273, 7},
};

struct VendorRecord {
  std::string vendor_code;  // 6, the key of APINDEX
  std::string vendor_name;  // 30
  int32_t history_first = 0;  // INBKET records of the vendor's history chain; 0 = none
  int32_t history_last = 0;
  std::string raw;

  bool deleted() const { return vendor_code == kDeletedPartyCode; }
};
VendorRecord decode_vendor_record(std::string_view rec);
std::string encode(const VendorRecord& r);

}  // namespace cvx
