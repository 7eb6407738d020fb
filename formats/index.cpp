/*
 * Turns the 16-byte index records into structs and back, and builds the 14-character key that
 * entries are compared on. The offsets are literals that repeat the field tables in the header, so
 * a layout change has to be made in both places.
 */
#include "formats/index.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

IndexHeader decode_index_header(std::string_view rec) {
  IndexHeader h;
  h.entry_count = get_i16(rec, 0);
  h.reserved = get_text(rec, 2, 14);
  return h;
}

std::string encode(const IndexHeader& h) {
  std::string rec(kIndexRecordLength, ' ');
  put_i16(rec, 0, h.entry_count);
  put_text(rec, 2, 14, h.reserved);
  return rec;
}

std::string IndexEntry::key() const { return index_key(key_code, key_division); }

IndexEntry decode_index_entry(std::string_view rec) {
  IndexEntry e;
  e.key_code = get_text(rec, 0, 12);
  e.key_division = get_text(rec, 12, 2);
  e.item_record = get_i16(rec, 14);
  return e;
}

std::string encode(const IndexEntry& e) {
  std::string rec(kIndexRecordLength, ' ');
  put_text(rec, 0, 12, e.key_code);
  put_text(rec, 12, 2, e.key_division);
  put_i16(rec, 14, e.item_record);
  return rec;
}

// Code AB with division 1 gives AB, ten blanks, 1 and a blank, so the division sits at offset 12
// however short the code is.
std::string index_key(std::string_view code, std::string_view division) {
  std::string key;
  put_text(key, 0, 12, code);
  put_text(key, 12, 2, division);
  return key;
}

bool is_dead_index_entry(const IndexEntry& e) { return e.item_record < 1; }
bool is_dead_overflow_entry(const IndexEntry& e) { return e.key_code == kIndexDeletedCode; }

}  // namespace cvx
