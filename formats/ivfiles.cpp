/*
 * Translates four kinds of fixed-length invoicing record between bytes and structs. A decoder
 * picks fields out by byte offset and also stores the record in raw; the matching encoder starts
 * from that copy and writes the fields over it. Reserved bytes therefore survive only if the
 * caller changes a decoded struct instead of filling a fresh one. Offsets and widths are literals
 * here, so a layout change must be made in the decoder, the encoder and the header's field table
 * together.
 */
#include "formats/ivfiles.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

DocumentHeaderRecord decode_document_header_record(std::string_view rec) {
  DocumentHeaderRecord r;
  r.document_type = get_i16(rec, 0);
  r.order_number = get_text(rec, 2, 6);
  r.credit_number = get_text(rec, 8, 6);
  r.bill_to_name = get_text(rec, 26, 35);
  r.division = get_text(rec, 340, 2);
  r.document_date = get_text(rec, 356, 6);
  r.next_for_customer = get_i16(rec, 764);
  r.first_line = get_i32(rec, 766);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const DocumentHeaderRecord& r) {
  // Bytes between the fields, such as 14 to 25, can come only from raw; an edit made in raw at a
  // known field's offset is overwritten below.
  std::string rec = base_of(r.raw, kDocumentHeaderRecordLength);
  put_i16(rec, 0, r.document_type);
  put_text(rec, 2, 6, r.order_number);
  put_text(rec, 8, 6, r.credit_number);
  put_text(rec, 26, 35, r.bill_to_name);
  put_text(rec, 340, 2, r.division);
  put_text(rec, 356, 6, r.document_date);
  put_i16(rec, 764, r.next_for_customer);
  put_i32(rec, 766, r.first_line);
  return rec;
}

DocumentLineRecord decode_document_line_record(std::string_view rec) {
  DocumentLineRecord r;
  r.product_code = get_text(rec, 18, 12);
  r.quantity_ordered = get_f32(rec, 67);
  r.line_amount = get_f64(rec, 113);
  r.next_line = get_i32(rec, 155);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const DocumentLineRecord& r) {
  std::string rec = base_of(r.raw, kDocumentLineRecordLength);
  put_text(rec, 18, 12, r.product_code);
  // The 4-byte float fills bytes 67 to 70; an 8-byte write would spill into reserved bytes 71 to
  // 74.
  overlay::put_f32(rec, 67, r.quantity_ordered);
  overlay::put_f64(rec, 113, r.line_amount);
  put_i32(rec, 155, r.next_line);
  return rec;
}

SpecialPriceCustomerRecord decode_special_price_customer_record(std::string_view rec) {
  SpecialPriceCustomerRecord r;
  r.product_code_1 = get_text(rec, 19, 12);
  r.product_code_2 = get_text(rec, 31, 12);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const SpecialPriceCustomerRecord& r) {
  std::string rec = base_of(r.raw, kSpecialPriceCustomerRecordLength);
  put_text(rec, 19, 12, r.product_code_1);
  put_text(rec, 31, 12, r.product_code_2);
  return rec;
}

SpecialPriceItemRecord decode_special_price_item_record(std::string_view rec) {
  SpecialPriceItemRecord r;
  r.product_code = get_text(rec, 2, 12);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const SpecialPriceItemRecord& r) {
  std::string rec = base_of(r.raw, kSpecialPriceItemRecordLength);
  put_text(rec, 2, 12, r.product_code);
  return rec;
}

}  // namespace cvx
