/*
 * Converts two kinds of record of the special accounts file and decides from them whether the
 * accounts are set up. The decision reuses both decoders, so it follows any change to their
 * offsets.
 */
#include "formats/glspacct.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

SpecialAccountHeader decode_special_account_header(std::string_view rec) {
  SpecialAccountHeader h;
  h.special_account_count = get_i16(rec, 0);
  h.reserved = get_text(rec, 2, 15);
  return h;
}

std::string encode(const SpecialAccountHeader& h) {
  // Starting from blanks loses nothing, as the count and reserved cover all 17 bytes.
  std::string rec(kSpecialAccountRecordLength, ' ');
  put_i16(rec, 0, h.special_account_count);
  put_text(rec, 2, 15, h.reserved);
  return rec;
}

InventoryControlRecord decode_inventory_control_record(std::string_view rec) {
  InventoryControlRecord r;
  r.set_up_marker = get_text(rec, 0, 1);
  r.inventory_control_account = get_text(rec, 1, 6);
  r.reserved = get_text(rec, 7, 10);
  return r;
}

std::string encode(const InventoryControlRecord& r) {
  std::string rec(kSpecialAccountRecordLength, ' ');
  put_text(rec, 0, 1, r.set_up_marker);
  put_text(rec, 1, 6, r.inventory_control_account);
  put_text(rec, 7, 10, r.reserved);
  return rec;
}

bool special_accounts_set_up(bool file_empty, std::string_view record1, std::string_view record13) {
  if (file_empty) return false;
  // A missing or empty record 13 decodes to a NUL marker and so fails here. The count is signed,
  // so a negative one fails too.
  return decode_inventory_control_record(record13).set_up_marker == "@" &&
         decode_special_account_header(record1).special_account_count > 0;
}

}  // namespace cvx
