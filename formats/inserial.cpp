/*
 * Converts both forms of the serial file to structs and back: the 120-byte lot movements and the
 * 150-byte serial numbers, each with its own header. The caller picks the form by the decoder it
 * calls, since nothing here checks which one the bytes hold. When writing, the struct's type
 * selects the encode overload and with it the record length.
 */
#include "formats/inserial.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

SerialLotHeader decode_serial_lot_header(std::string_view rec) {
  SerialLotHeader h;
  h.record_count = get_i32(rec, 0);
  h.rest = get_text(rec, 4, 116);
  return h;
}

// The count sits at offset 0 in both forms, but the length differs, so a header must go back
// through the type it was read with.
std::string encode(const SerialLotHeader& h) {
  std::string rec(kSerialLotRecordLength, ' ');
  put_i32(rec, 0, h.record_count);
  put_text(rec, 4, 116, h.rest);
  return rec;
}

SerialNumberHeader decode_serial_number_header(std::string_view rec) {
  SerialNumberHeader h;
  h.record_count = get_i32(rec, 0);
  h.rest = get_text(rec, 4, 146);
  return h;
}

std::string encode(const SerialNumberHeader& h) {
  std::string rec(kSerialNumberRecordLength, ' ');
  put_i32(rec, 0, h.record_count);
  put_text(rec, 4, 146, h.rest);
  return rec;
}

// Text comes back at its full stored width, blanks included, and no value is checked. Product code
// and division together fill the first 14 bytes, as in the serial number form.
SerialLotRecord decode_serial_lot_record(std::string_view rec) {
  SerialLotRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  r.lot_label = get_text(rec, 14, 16);
  r.column_label = get_text(rec, 30, 16);
  r.party_code = get_text(rec, 46, 6);
  r.document_number = get_text(rec, 52, 6);
  r.reference_a = get_text(rec, 58, 6);
  r.reference_b = get_text(rec, 64, 7);
  // The numbers start at odd offsets because the fields are packed without padding: two 4-byte
  // floats at 71 and 75, then three doubles at 79, 87 and 95.
  r.quantity = get_f32(rec, 71);
  r.quantity_2 = get_f32(rec, 75);
  r.price = get_f64(rec, 79);
  r.cost = get_f64(rec, 87);
  r.unit_factor = get_f64(rec, 95);
  r.movement_date = get_text(rec, 103, 6);
  r.trans_type = get_i16(rec, 109);
  r.source_module = get_text(rec, 111, 2);
  r.next_for_item = get_i32(rec, 113);
  r.unused = get_text(rec, 117, 3);
  return r;
}

// The record starts as blanks, so a text field left empty in the struct is written as blanks.
std::string encode(const SerialLotRecord& r) {
  std::string rec(kSerialLotRecordLength, ' ');
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  put_text(rec, 14, 16, r.lot_label);
  put_text(rec, 30, 16, r.column_label);
  put_text(rec, 46, 6, r.party_code);
  // The one field here aligned to the right: 123 is written as three blanks and then 123.
  put_text_right(rec, 52, 6, r.document_number);
  put_text(rec, 58, 6, r.reference_a);
  put_text(rec, 64, 7, r.reference_b);
  put_f32(rec, 71, r.quantity);
  put_f32(rec, 75, r.quantity_2);
  put_f64(rec, 79, r.price);
  put_f64(rec, 87, r.cost);
  put_f64(rec, 95, r.unit_factor);
  put_text(rec, 103, 6, r.movement_date);
  put_i16(rec, 109, r.trans_type);
  put_text(rec, 111, 2, r.source_module);
  put_i32(rec, 113, r.next_for_item);
  // Written back from the struct so that a read and rewrite keeps these three bytes.
  put_text(rec, 117, 3, r.unused);
  return rec;
}

SerialNumberRecord decode_serial_number_record(std::string_view rec) {
  SerialNumberRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  r.serial_number = get_text(rec, 14, 12);
  r.description = get_text(rec, 26, 35);
  r.country_of_origin = get_text(rec, 61, 3);
  r.vendor_code = get_text(rec, 64, 6);
  r.vendor_product_code = get_text(rec, 70, 12);
  // The day count and the expiry date are stored side by side and neither is worked out from the
  // other here.
  r.days_to_expiry = get_i16(rec, 82);
  r.expiry_date = get_text(rec, 84, 6);
  r.bin_location = get_text(rec, 90, 6);
  r.quantity = get_f32(rec, 96);
  r.cost = get_f64(rec, 100);
  r.date_received = get_text(rec, 108, 6);
  r.commitment_link = get_i32(rec, 114);
  // The chain link is at 118 in this form but at 113 in the lot form, so following a chain with
  // the wrong decoder reads other fields as the link.
  r.next_for_item = get_i32(rec, 118);
  r.unused = get_text(rec, 122, 28);
  return r;
}

std::string encode(const SerialNumberRecord& r) {
  std::string rec(kSerialNumberRecordLength, ' ');
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  put_text(rec, 14, 12, r.serial_number);
  put_text(rec, 26, 35, r.description);
  put_text(rec, 61, 3, r.country_of_origin);
  put_text(rec, 64, 6, r.vendor_code);
  put_text(rec, 70, 12, r.vendor_product_code);
  put_i16(rec, 82, r.days_to_expiry);
  put_text(rec, 84, 6, r.expiry_date);
  put_text(rec, 90, 6, r.bin_location);
  put_f32(rec, 96, r.quantity);
  put_f64(rec, 100, r.cost);
  put_text(rec, 108, 6, r.date_received);
  put_i32(rec, 114, r.commitment_link);
  put_i32(rec, 118, r.next_for_item);
  put_text(rec, 122, 28, r.unused);
  return rec;
}

}  // namespace cvx
