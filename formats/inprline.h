// INPRLINE.RND: the product lines, 33-byte records in the order the editor left them. Record 1
// holds the line count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kProductLineRecordLength = 33;
constexpr const char* kDeletedLineCode = "*@*";

constexpr FieldSpec kProductLineHeaderFields[] = {
    {"line_count", 0, 2},
    {"reserved", 2, 31},
};
struct ProductLineHeader {
  int16_t line_count = 0;
  std::string reserved;  // kept as read when the header is rewritten
};
ProductLineHeader decode_product_line_header(std::string_view rec);
std::string encode(const ProductLineHeader& h);

constexpr FieldSpec kProductLineRecordFields[] = {
    {"line_code", 0, 3},
    {"line_description", 3, 30},
};
struct ProductLineRecord {
  std::string line_code;
  std::string line_description;
};
ProductLineRecord decode_product_line_record(std::string_view rec);
std::string encode(const ProductLineRecord& r);

// How a reading program keeps its list.
enum class ProductLineForm {
  Record,    // the 33 characters of the record
  Bracketed  // code, "[", description, "]"
};

struct ProductLineList {
  std::vector<std::string> entries;  // entries[0] is entry 1
  std::vector<std::string> numbers;  // "001", "002", ... beside each entry (the file-order readers)
};

// The readers' list: records 2 .. line_count + 1 in order, deleted codes and repeats of a code
// dropped (the first record of a code wins), at most `capacity` entries, then sorted on the code
// when `ascending`. read_record(k) returns record k of the open file.
ProductLineList LoadProductLineList(int line_count, const std::function<std::string(int)>& read_record,
                                    size_t capacity, ProductLineForm form, bool ascending);

}  // namespace cvx
