/*
 * Converts the 33-byte product line records and their header to structs and back, and builds a
 * reader's list of lines. The loader pulls raw records through the caller's callback, decodes
 * them, drops the dead and repeated ones, and only then sorts and numbers what is left.
 */
#include "formats/inprline.h"

#include <algorithm>
#include <cstdio>

#include "formats/codec.h"

namespace cvx {

using namespace codec;

ProductLineHeader decode_product_line_header(std::string_view rec) {
  ProductLineHeader h;
  h.line_count = get_i16(rec, 0);
  h.reserved = get_text(rec, 2, 31);
  return h;
}

std::string encode(const ProductLineHeader& h) {
  std::string rec(kProductLineRecordLength, ' ');
  put_i16(rec, 0, h.line_count);
  put_text(rec, 2, 31, h.reserved);
  return rec;
}

ProductLineRecord decode_product_line_record(std::string_view rec) {
  ProductLineRecord r;
  r.line_code = get_text(rec, 0, 3);
  r.line_description = get_text(rec, 3, 30);
  return r;
}

std::string encode(const ProductLineRecord& r) {
  std::string rec(kProductLineRecordLength, ' ');
  put_text(rec, 0, 3, r.line_code);
  put_text(rec, 3, 30, r.line_description);
  return rec;
}

ProductLineList LoadProductLineList(int line_count, const std::function<std::string(int)>& read_record,
                                    size_t capacity, ProductLineForm form, bool ascending) {
  ProductLineList list;
  std::vector<std::string> codes;
  // A line_count of 3 reads records 2, 3 and 4; 0 or less reads nothing. The capacity counts codes
  // kept, so skipped records use none of it.
  for (int k = 2; k <= line_count + 1 && codes.size() < capacity; ++k) {
    ProductLineRecord r = decode_product_line_record(read_record(k));
    if (r.line_code == kDeletedLineCode) continue;
    if (std::find(codes.begin(), codes.end(), r.line_code) != codes.end()) continue;
    codes.push_back(r.line_code);
    // Both forms begin with the three-character code, so the sort below can compare the first
    // three characters without knowing the form.
    list.entries.push_back(form == ProductLineForm::Record ? encode(r)
                                                           : r.line_code + "[" + r.line_description + "]");
  }
  // The codes are unique, so a sort on them leaves nothing to the order of equal keys.
  if (ascending)
    std::sort(list.entries.begin(), list.entries.end(),
              [](const std::string& a, const std::string& b) { return a.compare(0, 3, b, 0, 3) < 0; });
  // Numbered after the sort, so 001 belongs to the first entry in the final order.
  for (size_t i = 1; i <= list.entries.size(); ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03zu", i);
    list.numbers.push_back(buf);
  }
  return list;
}

}  // namespace cvx
