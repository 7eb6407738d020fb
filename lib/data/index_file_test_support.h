// Index files for tests: written from entries, and read back as one line of code/division/record.
#pragma once

#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/common.h"

namespace cvx::testing_support {

inline IndexEntry index_entry(const std::string& code, const std::string& division, int record) {
  return {PadRight(code, 12), division, static_cast<int16_t>(record)};
}

inline std::string index_file_bytes(const std::vector<IndexEntry>& entries, const std::string& reserved = std::string(14, ' ')) {
  std::string out = encode(IndexHeader{static_cast<int16_t>(entries.size()), reserved});
  for (const IndexEntry& e : entries) out += encode(e);
  return out;
}

// "CODE/dv/record " for each counted entry, trailing blanks of the code dropped.
inline std::string index_keys(const std::string& file) {
  std::string out;
  const int n = file.size() >= kIndexRecordLength ? codec::get_i16(file, 0) : 0;
  for (int i = 1; i <= n; ++i) {
    const IndexEntry e = decode_index_entry(file.substr(static_cast<size_t>(i) * kIndexRecordLength, kIndexRecordLength));
    std::string c = e.key_code;
    c.erase(c.find_last_not_of(' ') + 1);
    out += c + "/" + e.key_division + "/" + std::to_string(e.item_record) + " ";
  }
  return out;
}

}  // namespace cvx::testing_support
