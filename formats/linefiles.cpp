/*
 * Reads and rewrites the product code in two kinds of fixed-length line record. Each decode also
 * copies the full record into raw, and the matching encode starts from that copy.
 */
#include "formats/linefiles.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

RbLineRecord decode_rb_line_record(std::string_view rec) {
  RbLineRecord r;
  r.product_code = get_text(rec, 13, 12);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const RbLineRecord& r) {
  // An empty raw becomes 137 blanks before the code goes in.
  std::string rec = base_of(r.raw, kRbLineRecordLength);
  put_text(rec, 13, 12, r.product_code);
  return rec;
}

PurchaseOrderLineRecord decode_purchase_order_line_record(std::string_view rec) {
  PurchaseOrderLineRecord r;
  r.product_code = get_text(rec, 6, 12);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const PurchaseOrderLineRecord& r) {
  std::string rec = base_of(r.raw, kPurchaseOrderLineRecordLength);
  put_text(rec, 6, 12, r.product_code);
  return rec;
}

}  // namespace cvx
