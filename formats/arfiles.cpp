/*
 * Converts customer, party index and salesrep records between bytes and structs. Customers and
 * salesreps carry their undecoded bytes along in raw, which encode uses as its base. Index entries
 * have no such copy and are built from blanks.
 */
#include "formats/arfiles.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

CustomerRecord decode_customer_record(std::string_view rec) {
  CustomerRecord r;
  r.account_code = get_text(rec, 0, 6);
  r.customer_code = get_text(rec, 6, 6);
  r.customer_name = get_text(rec, 12, 30);
  // This link has 2 bytes, so it reaches record 32,767 at most, while the history links have 4.
  r.open_document_first = get_i16(rec, 307);
  r.history_first = get_i32(rec, 335);
  r.history_last = get_i32(rec, 339);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const CustomerRecord& r) {
  std::string rec = base_of(r.raw, kCustomerRecordLength);
  put_text(rec, 0, 6, r.account_code);
  put_text(rec, 6, 6, r.customer_code);
  put_text(rec, 12, 30, r.customer_name);
  put_i16(rec, 307, r.open_document_first);
  put_i32(rec, 335, r.history_first);
  put_i32(rec, 339, r.history_last);
  return rec;
}

PartyIndexEntry decode_party_index_entry(std::string_view rec) {
  PartyIndexEntry e;
  e.party_code = get_text(rec, 0, 6);
  e.party_record = get_i16(rec, 6);
  return e;
}

std::string encode(const PartyIndexEntry& r) {
  // The code and the record number fill all 8 bytes (6 + 2), so no old content needs keeping.
  std::string rec(kPartyIndexRecordLength, ' ');
  put_text(rec, 0, 6, r.party_code);
  put_i16(rec, 6, r.party_record);
  return rec;
}

SalesrepRecord decode_salesrep_record(std::string_view rec) {
  SalesrepRecord r;
  r.salesrep_code = get_text(rec, 0, 3);
  r.salesrep_name = get_text(rec, 3, 25);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const SalesrepRecord& r) {
  std::string rec = base_of(r.raw, kSalesrepRecordLength);
  put_text(rec, 0, 3, r.salesrep_code);
  put_text(rec, 3, 25, r.salesrep_name);
  return rec;
}

}  // namespace cvx
