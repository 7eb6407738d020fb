/*
 * Turns vendor file records into structs and back, field by field at fixed byte offsets. Each
 * decode also copies the record into raw, and the matching encode starts from that copy, so a
 * record should be decoded, changed and encoded as one struct.
 */
#include "formats/apfiles.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

VendorHeader decode_vendor_header(std::string_view rec) {
  VendorHeader h;
  h.record_count = get_i16(rec, 0);
  h.second_header_count = get_i16(rec, 2);
  h.raw = std::string(rec);
  return h;
}

std::string encode(const VendorHeader& r) {
  std::string rec = base_of(r.raw, kVendorRecordLength);
  put_i16(rec, 0, r.record_count);
  put_i16(rec, 2, r.second_header_count);
  return rec;
}

VendorRecord decode_vendor_record(std::string_view rec) {
  VendorRecord r;
  r.vendor_code = get_text(rec, 0, 6);
  r.vendor_name = get_text(rec, 6, 30);
  // Bytes 36 to 264, before these links, and 273 to 279, after them, have no member and travel
  // only in raw.
  r.history_first = get_i32(rec, 265);
  r.history_last = get_i32(rec, 269);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const VendorRecord& r) {
  std::string rec = base_of(r.raw, kVendorRecordLength);
  put_text(rec, 0, 6, r.vendor_code);
  put_text(rec, 6, 30, r.vendor_name);
  put_i32(rec, 265, r.history_first);
  put_i32(rec, 269, r.history_last);
  return rec;
}

}  // namespace cvx
