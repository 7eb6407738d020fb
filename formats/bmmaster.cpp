/*
 * Converts the header and the lines of the bill-of-material file between bytes and structs. Both
 * share one record length, and both encodes lay the known fields over the bytes kept in raw.
 */
#include "formats/bmmaster.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

BillOfMaterialHeader decode_bill_of_material_header(std::string_view rec) {
  BillOfMaterialHeader h;
  h.line_count = get_i16(rec, 0);
  h.rebuilt_date = get_text(rec, 2, 6);
  h.raw = std::string(rec);
  return h;
}

std::string encode(const BillOfMaterialHeader& r) {
  std::string rec = base_of(r.raw, kBillOfMaterialRecordLength);
  put_i16(rec, 0, r.line_count);
  put_text(rec, 2, 6, r.rebuilt_date);
  return rec;
}

BillOfMaterialLine decode_bill_of_material_line(std::string_view rec) {
  BillOfMaterialLine l;
  l.parent_code = get_text(rec, 0, 12);
  l.division = get_text(rec, 12, 2);
  l.reserved_text = get_text(rec, 14, 6);
  // The component starts at 21, not at 20 where the text before it ends; byte 20 is kept only in
  // raw.
  l.component_code = get_text(rec, 21, 12);
  l.quantity = get_f32(rec, 68);
  l.next_line = get_i16(rec, 80);
  l.raw = std::string(rec);
  return l;
}

std::string encode(const BillOfMaterialLine& r) {
  std::string rec = base_of(r.raw, kBillOfMaterialRecordLength);
  put_text(rec, 0, 12, r.parent_code);
  put_text(rec, 12, 2, r.division);
  put_text(rec, 14, 6, r.reserved_text);
  put_text(rec, 21, 12, r.component_code);
  // The qualified name matters: a bare put_f32 here would be the codec's, which turns -0.0 into
  // +0.0.
  overlay::put_f32(rec, 68, r.quantity);
  put_i16(rec, 80, r.next_line);
  return rec;
}

}  // namespace cvx
