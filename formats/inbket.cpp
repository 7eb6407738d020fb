/*
 * Converts item history records between bytes and structs and names their movement types. The
 * members cover each record completely, so there is no raw copy, and encode starts from a blank
 * record. Offsets are written out in decode, in encode and in the header's field table, and the
 * three must agree.
 */
#include "formats/inbket.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

HistoryHeader decode_history_header(std::string_view rec) {
  HistoryHeader h;
  h.record_count = get_i32(rec, 0);
  h.rest = get_text(rec, 4, 196);
  return h;
}

std::string encode(const HistoryHeader& h) {
  std::string rec(kHistoryRecordLength, ' ');
  put_i32(rec, 0, h.record_count);
  put_text(rec, 4, 196, h.rest);
  return rec;
}

ItemTransactionRecord decode_item_transaction_record(std::string_view rec) {
  // The fields follow one another without a gap from byte 0 to 199; a byte dropped from this list
  // would come back as a blank after a rewrite.
  ItemTransactionRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  r.trans_type = get_i16(rec, 14);
  r.source_module = get_text(rec, 16, 2);
  r.party_code = get_text(rec, 18, 6);
  r.entry_text = get_text(rec, 24, 30);
  r.posting_date = get_text(rec, 54, 6);
  // Quantity is a 4-byte float, exact for whole numbers only up to 16,777,216, while prices and
  // costs have 8 bytes.
  r.quantity = get_f32(rec, 60);
  r.price = get_f64(rec, 64);
  r.discount_percent = get_f32(rec, 72);
  r.unit_cost = get_f64(rec, 76);
  r.purchase_cost = get_f64(rec, 84);
  r.price_multiplier = get_f32(rec, 92);
  r.amount_extra = get_f64(rec, 96);
  r.reference_extra = get_text(rec, 104, 12);
  r.item_description = get_text(rec, 116, 35);
  r.invoice_number = get_text(rec, 151, 6);
  r.vendor_reference = get_text(rec, 157, 7);
  r.reserved_text_a = get_text(rec, 164, 6);
  r.reserved_text_b = get_text(rec, 170, 6);
  r.reserved_amount = get_f32(rec, 176);
  r.salesrep_code = get_text(rec, 180, 3);
  r.next_for_item = get_i32(rec, 183);
  r.next_for_party = get_i32(rec, 187);
  r.reserved_link = get_i32(rec, 191);
  r.unused = get_text(rec, 195, 5);
  return r;
}

std::string encode(const ItemTransactionRecord& r) {
  std::string rec(kHistoryRecordLength, ' ');
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  put_i16(rec, 14, r.trans_type);
  put_text(rec, 16, 2, r.source_module);
  put_text(rec, 18, 6, r.party_code);
  put_text(rec, 24, 30, r.entry_text);
  put_text(rec, 54, 6, r.posting_date);
  // The codec stores -0.0 as +0.0, so a record decoded and encoded again can differ from the bytes
  // read.
  put_f32(rec, 60, r.quantity);
  put_f64(rec, 64, r.price);
  put_f32(rec, 72, r.discount_percent);
  put_f64(rec, 76, r.unit_cost);
  put_f64(rec, 84, r.purchase_cost);
  put_f32(rec, 92, r.price_multiplier);
  put_f64(rec, 96, r.amount_extra);
  put_text(rec, 104, 12, r.reference_extra);
  put_text(rec, 116, 35, r.item_description);
  put_text(rec, 151, 6, r.invoice_number);
  put_text(rec, 157, 7, r.vendor_reference);
  put_text(rec, 164, 6, r.reserved_text_a);
  put_text(rec, 170, 6, r.reserved_text_b);
  put_f32(rec, 176, r.reserved_amount);
  put_text(rec, 180, 3, r.salesrep_code);
  // kHistoryNextForItem takes this offset from the field table, so moving the field here alone
  // would send in-place link updates to the wrong bytes.
  put_i32(rec, 183, r.next_for_item);
  put_i32(rec, 187, r.next_for_party);
  put_i32(rec, 191, r.reserved_link);
  put_text(rec, 195, 5, r.unused);
  return rec;
}

std::string history_type_name(int trans_type) {
  // Each name is padded to 12 characters, the same length as the blank result, so the width does
  // not depend on the type.
  static const char* const kNames[] = {"Sales       ", "Sales Return", "Receive good", "Stock Return", "Remove Stock",
                                       "Transfer to ", "Tran From   ", "Manufactured", "Used in Mfg "};
  // The test comes before the lookup because the type is used as an index: 1 picks entry 0, 9
  // picks entry 8, and 0 or 10 gives blanks. The limit 9 must change along with the list.
  if (trans_type < 1 || trans_type > 9) return std::string(12, ' ');
  return kNames[trans_type - 1];
}

}  // namespace cvx
