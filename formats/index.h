// INDEX.RND (sorted product index) and INOVER.RND (its unsorted overflow): one 16-byte layout.
// Record 1 holds the entry count; entry i is record i + 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kIndexRecordLength = 16;
constexpr size_t kIndexKeyLength = 14;      // key_code + key_division
constexpr size_t kIndexCodeKeyLength = 12;  // the code alone, under a central warehouse
constexpr const char* kIndexDeletedCode = "*@*@*@*@*@*@";  // a dead INOVER entry
constexpr size_t kOverflowListCapacity = 200;  // the in-memory overflow list and the shuffle's list
// item_record is 2 bytes: an item beyond this record of INVENTOR cannot be indexed.
constexpr int32_t kMaxIndexedRecord = 32767;

constexpr FieldSpec kIndexHeaderFields[] = {
    {"entry_count", 0, 2},
    {"reserved", 2, 14},
};
struct IndexHeader {
  int16_t entry_count = 0;
  std::string reserved;  // 14 blanks from ZQMT; others keep it as read
};
IndexHeader decode_index_header(std::string_view rec);
std::string encode(const IndexHeader& h);

constexpr FieldSpec kIndexEntryFields[] = {
    {"key_code", 0, 12},
    {"key_division", 12, 2},
    {"item_record", 14, 2},
};
struct IndexEntry {
  std::string key_code;
  std::string key_division;
  int16_t item_record = 0;
  std::string key() const;  // the 14 characters compared
};
IndexEntry decode_index_entry(std::string_view rec);
std::string encode(const IndexEntry& e);

// The 14-character key of a code and a division, each blank-padded to its width.
std::string index_key(std::string_view code, std::string_view division);

// INDEX: a pointer of 0 or less. INOVER: the marker in key_code.
bool is_dead_index_entry(const IndexEntry& e);
bool is_dead_overflow_entry(const IndexEntry& e);

}  // namespace cvx
