// GLSPACCT.RND: the general ledger's special accounts, 17-byte records. This module reads only the
// entry count of record 1 and the inventory control account of record 13.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kSpecialAccountRecordLength = 17;
constexpr int kInventoryControlRecordNumber = 13;

constexpr FieldSpec kSpecialAccountHeaderFields[] = {
    {"special_account_count", 0, 2},
    {"reserved", 2, 15},
};
struct SpecialAccountHeader {
  int16_t special_account_count = 0;
  std::string reserved;
};
SpecialAccountHeader decode_special_account_header(std::string_view rec);
std::string encode(const SpecialAccountHeader& h);

constexpr FieldSpec kInventoryControlRecordFields[] = {
    {"set_up_marker", 0, 1},
    {"inventory_control_account", 1, 6},
    {"reserved", 7, 10},
};
struct InventoryControlRecord {
  std::string set_up_marker;
  std::string inventory_control_account;
  std::string reserved;
};
InventoryControlRecord decode_inventory_control_record(std::string_view rec);
std::string encode(const InventoryControlRecord& r);

// Set up only in a file that is not empty, with record 13 marked "@" and a count above 0.
bool special_accounts_set_up(bool file_empty, std::string_view record1, std::string_view record13);

}  // namespace cvx
