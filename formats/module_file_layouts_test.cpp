// Layouts of the other modules' files, the stocktaking files and the label records: the field
// tables cover every record byte for byte, and re-encoding writes the known fields at the tables'
// offsets while every other byte stays as read.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/ivfiles.h"
#include "formats/jcfiles.h"
#include "formats/label_layout.h"
#include "formats/linefiles.h"
#include "formats/stocktake.h"

namespace cvx {
namespace {

// One field table and the byte length it must add up to. The span does not own the table, so the
// table has to outlive the entry.
struct Layout {
  const char* name;
  std::span<const FieldSpec> fields;
  size_t length;
};

// The tables are constexpr arrays at namespace scope, so the spans stay valid for the whole run. A
// header row is paired with the same length as its file's data rows, because a header fills one
// complete record. A new table is checked for gaps only once it has a row here.
const Layout kLayouts[] = {
    {"ARCUSTS header", kCustomerHeaderFields, kCustomerRecordLength},
    {"ARCUSTS", kCustomerRecordFields, kCustomerRecordLength},
    {"ARINDEX header", kPartyIndexHeaderFields, kPartyIndexRecordLength},
    {"ARINDEX", kPartyIndexEntryFields, kPartyIndexRecordLength},
    {"ARSALREP header", kSalesrepHeaderFields, kSalesrepRecordLength},
    {"ARSALREP", kSalesrepRecordFields, kSalesrepRecordLength},
    {"APVEND header", kVendorHeaderFields, kVendorRecordLength},
    {"APVEND", kVendorRecordFields, kVendorRecordLength},
    {"IVTOP header", kDocumentHeaderFileHeaderFields, kDocumentHeaderRecordLength},
    {"IVTOP", kDocumentHeaderRecordFields, kDocumentHeaderRecordLength},
    {"IVBODY header", kDocumentLineHeaderFields, kDocumentLineRecordLength},
    {"IVBODY", kDocumentLineRecordFields, kDocumentLineRecordLength},
    {"IVSPCUST header", kSpecialPriceCustomerHeaderFields, kSpecialPriceCustomerRecordLength},
    {"IVSPCUST", kSpecialPriceCustomerRecordFields, kSpecialPriceCustomerRecordLength},
    {"IVSPITEM header", kSpecialPriceItemHeaderFields, kSpecialPriceItemRecordLength},
    {"IVSPITEM", kSpecialPriceItemRecordFields, kSpecialPriceItemRecordLength},
    {"JCINDEX header", kJobIndexHeaderFields, kJobIndexRecordLength},
    {"JCINDEX", kJobIndexEntryFields, kJobIndexRecordLength},
    {"JCMASTER", kJobRecordFields, kJobRecordLength},
    {"BMMASTER header", kBillOfMaterialHeaderFields, kBillOfMaterialRecordLength},
    {"BMMASTER", kBillOfMaterialLineFields, kBillOfMaterialRecordLength},
    {"RBBODY header", kRbLineHeaderFields, kRbLineRecordLength},
    {"RBBODY", kRbLineRecordFields, kRbLineRecordLength},
    {"POBODY header", kPurchaseOrderLineHeaderFields, kPurchaseOrderLineRecordLength},
    {"POBODY", kPurchaseOrderLineRecordFields, kPurchaseOrderLineRecordLength},
    {"INSTK header", kStocktakeHeaderFields, kStocktakeRecordLength},
    {"INSTK", kStocktakeRecordFields, kStocktakeRecordLength},
    {"INTAGS header", kCountTagHeaderFields, kCountTagRecordLength},
    {"INTAGS", kCountTagRecordFields, kCountTagRecordLength},
    {"SYSPARAM 126", kLabelLayoutRecordFields, kLabelRecordLength},
    {"SYSPARAM 127", kLabelOptionRecordFields, kLabelRecordLength},
};

// Walks each table with a running end position. For RBBODY the steps are 0 + 13 = 13, 13 + 12 = 25
// and 25 + 112 = 137, which is the record length. A gap or an overlap shows up at the next field's
// offset, and a short or long tail shows up in the check after the loop.
TEST(ModuleFileLayouts, FieldsAreContiguousAndFillTheRecord) {
  for (const Layout& l : kLayouts) {
    // One test body serves all layouts, so the trace is what tells which table a failure belongs
    // to.
    SCOPED_TRACE(l.name);
    size_t at = 0;
    std::vector<std::string> names;
    for (const FieldSpec& f : l.fields) {
      EXPECT_EQ(f.offset, at) << f.name;
      EXPECT_GT(f.width, 0u) << f.name;
      // Names must be unique within a table because field() returns the first match; a second
      // field of the same name could never be reached by the round-trip tests.
      for (const auto& n : names) EXPECT_NE(n, f.name) << "named twice";
      names.emplace_back(f.name);
      // Continues from the offset the table states, not from the expected one, so the check after
      // the loop compares the real end of the last field with the record length.
      at = f.offset + f.width;
    }
    EXPECT_EQ(at, l.length);
  }
}

// ---- round trips ----

const FieldSpec& field(std::span<const FieldSpec> t, std::string_view name) {
  for (const FieldSpec& f : t)
    if (name == f.name) return f;
  // A misspelt name is reported without stopping the test, so the caller still needs a valid
  // object to refer to. It gets an entry of width 0, which then also fails the width check in
  // Expected::put.
  ADD_FAILURE() << "no field " << name;
  // Static because the function returns a reference; an ordinary local would be gone by the time
  // the caller reads it.
  static const FieldSpec none{"", 0, 0};
  return none;
}

// Bytes of every value, so that numbers read from them are odd bit patterns (NaNs, -0.0 and all).
std::string pattern(size_t len, unsigned seed = 7) {
  std::string s(len, '\0');
  // 37 is odd, so 256 consecutive positions give 256 different bytes, and a field read from a
  // wrong offset within that span does not find the same bytes. The seed only moves the starting
  // value: seed 7 starts at 707 mod 256 = 195, seed 3 at 303 mod 256 = 47.
  for (size_t i = 0; i < len; ++i) s[i] = static_cast<char>((i * 37 + seed * 101) & 0xff);
  return s;
}

// What a rewrite of the named fields must give: the record as read with only those bytes changed,
// placed by the field table, not by the codec under test.
class Expected {
 public:
  // Takes its own copy of the record, so the caller's raw bytes can be used again for another
  // comparison. The table is only viewed and must outlive this object.
  Expected(std::string rec, std::span<const FieldSpec> t) : rec_(std::move(rec)), t_(t) {}
  // Offset and width both come from the table. A value shorter than the field is padded with
  // blanks, so the old bytes of the whole field are expected to go, not just as many as the new
  // text has.
  Expected& text(const char* n, std::string_view v) {
    const FieldSpec& f = field(t_, n);
    codec::put_text(rec_, f.offset, f.width, v);
    return *this;
  }
  // The numeric setters differ only in the byte width they demand of the table: 2 for i16, 4 for
  // i32 and f32, 8 for f64. The lambda captures by reference, which is fine because put() runs it
  // before returning.
  Expected& i16(const char* n, int16_t v) { return put(n, 2, [&] { codec::put_i16(rec_, field(t_, n).offset, v); }); }
  Expected& i32(const char* n, int32_t v) { return put(n, 4, [&] { codec::put_i32(rec_, field(t_, n).offset, v); }); }
  Expected& f32(const char* n, float v) { return put(n, 4, [&] { codec::put_f32(rec_, field(t_, n).offset, v); }); }
  Expected& f64(const char* n, double v) { return put(n, 8, [&] { codec::put_f64(rec_, field(t_, n).offset, v); }); }
  // The reference points into this object. In the tests the object is a temporary, which lives
  // until the end of the full expression, so bytes() may be passed straight to expect_same_bytes
  // but must not be kept in a named reference.
  const std::string& bytes() const { return rec_; }

 private:
  template <class F>
  Expected& put(const char* n, size_t width, F f) {
    // The codec's numeric writers get an offset but no width, so this is the place where a table
    // width that disagrees with the stored type is noticed. The check is not fatal; the write
    // still happens and the byte comparison adds its own result.
    EXPECT_EQ(field(t_, n).width, width) << n;
    f();
    return *this;
  }
  std::string rec_;
  std::span<const FieldSpec> t_;
};

// Byte-level comparison with the first differing offset, for a readable failure.
void expect_same_bytes(const std::string& got, const std::string& want) {
  // The loop indexes both strings by the size of the first, so unequal lengths must end the
  // function here. ASSERT_EQ returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "first difference at offset " << i;
      // Stops at the first difference: one shifted field would otherwise report nearly every byte
      // after it.
      return;
    }
}

// The pattern the other round trips follow: decode, encode unchanged and expect the same bytes,
// then set known fields and expect only their bytes to differ. The first step shows that decoding
// loses nothing; the second shows that encode writes to the offsets the table gives.
TEST(ModuleFileLayouts, CustomerRoundTripKeepsOtherBytes) {
  const std::string raw = pattern(kCustomerRecordLength);
  CustomerRecord c = decode_customer_record(raw);
  expect_same_bytes(encode(c), raw);
  c.account_code = "A1";
  c.customer_code = "C00042";
  c.customer_name = "Harbour Supplies";
  c.open_document_first = 17;
  // 70000 does not fit in 16 bits, so a link cut to two bytes would come back as 4464. The -1 that
  // follows covers the sign.
  c.history_first = 70000;
  c.history_last = -1;
  const std::string out = encode(c);
  expect_same_bytes(out, Expected(raw, kCustomerRecordFields)
                             .text("account_code", "A1")
                             .text("customer_code", "C00042")
                             .text("customer_name", "Harbour Supplies")
                             .i16("open_document_first", 17)
                             .i32("history_first", 70000)
                             .i32("history_last", -1)
                             .bytes());
  CustomerRecord back = decode_customer_record(out);
  EXPECT_EQ(back.customer_code, "C00042");
  // Decoding does not trim: the 16 letters come back with 14 blanks, the full field width of 30.
  // Code that compares a decoded name with a short literal has to allow for the padding, while the
  // six-character customer code above fills its field and compares directly.
  EXPECT_EQ(back.customer_name, "Harbour Supplies              ");
  EXPECT_EQ(back.history_first, 70000);
  EXPECT_FALSE(back.deleted());
  // The deleted state is carried by the code field itself, so it has to hold after an encode and a
  // decode, not only on the struct in memory.
  back.customer_code = kDeletedPartyCode;
  EXPECT_TRUE(decode_customer_record(encode(back)).deleted());
}

TEST(ModuleFileLayouts, PartyIndexAndSalesrepRoundTrip) {
  PartyIndexEntry e = decode_party_index_entry(pattern(kPartyIndexRecordLength));
  expect_same_bytes(encode(e), pattern(kPartyIndexRecordLength));
  e.party_code = "V1";
  e.party_record = 300;
  // The literal 8 has to equal kPartyIndexRecordLength, or the size check in expect_same_bytes
  // fails: 6 bytes of code and 2 of record number.
  expect_same_bytes(encode(e), Expected(pattern(8), kPartyIndexEntryFields)
                                   .text("party_code", "V1")
                                   .i16("party_record", 300)
                                   .bytes());
  EXPECT_FALSE(e.dead());
  // An entry is dead for either of two reasons, tested one at a time. Record number 0 is enough
  // with an ordinary code; the number is then set to 5 so that the second result can only come
  // from the deleted code.
  e.party_record = 0;
  EXPECT_TRUE(e.dead());
  e.party_record = 5;
  e.party_code = kDeletedPartyCode;
  EXPECT_TRUE(e.dead());

  const std::string raw = pattern(kSalesrepRecordLength);
  SalesrepRecord s = decode_salesrep_record(raw);
  expect_same_bytes(encode(s), raw);
  s.salesrep_code = "JB";
  s.salesrep_name = "Jo Brand";
  expect_same_bytes(encode(s), Expected(raw, kSalesrepRecordFields)
                                   .text("salesrep_code", "JB")
                                   .text("salesrep_name", "Jo Brand")
                                   .bytes());
  s.salesrep_code = kDeletedSalesrepCode;
  EXPECT_TRUE(s.deleted());
}

TEST(ModuleFileLayouts, VendorRoundTripKeepsOtherBytes) {
  // The header gets another seed than the data record below, so the two inputs differ even though
  // they have the same length.
  const std::string hraw = pattern(kVendorRecordLength, 3);
  VendorHeader h = decode_vendor_header(hraw);
  expect_same_bytes(encode(h), hraw);
  h.record_count = 12;
  // Zero is an ordinary value to store. It must replace the pattern bytes and not be taken as a
  // field left unset; the two history links below check the same for 32-bit numbers.
  h.second_header_count = 0;
  expect_same_bytes(encode(h), Expected(hraw, kVendorHeaderFields)
                                   .i16("record_count", 12)
                                   .i16("second_header_count", 0)
                                   .bytes());

  const std::string raw = pattern(kVendorRecordLength);
  VendorRecord v = decode_vendor_record(raw);
  expect_same_bytes(encode(v), raw);
  v.vendor_code = "ACME01";
  v.vendor_name = "Acme Wholesale";
  v.history_first = 0;
  v.history_last = 0;
  expect_same_bytes(encode(v), Expected(raw, kVendorRecordFields)
                                   .text("vendor_code", "ACME01")
                                   .text("vendor_name", "Acme Wholesale")
                                   .i32("history_first", 0)
                                   .i32("history_last", 0)
                                   .bytes());
}

TEST(ModuleFileLayouts, DocumentHeaderAndLineRoundTrip) {
  const std::string raw = pattern(kDocumentHeaderRecordLength);
  DocumentHeaderRecord d = decode_document_header_record(raw);
  expect_same_bytes(encode(d), raw);
  // Set through the constant but expected as the literal 5 below, so changing the constant's value
  // fails this test instead of silently changing what is written to the file.
  d.document_type = kDocumentCreditNote;
  d.order_number = "000123";
  d.credit_number = "CR0009";
  d.bill_to_name = "Northern Tools";
  d.division = "01";
  d.document_date = "240131";
  d.next_for_customer = 9;
  // 100000 is above the 16-bit range, so this link needs all of its four bytes, unlike
  // next_for_customer, which is a 2-byte number.
  d.first_line = 100000;
  const std::string out = encode(d);
  expect_same_bytes(out, Expected(raw, kDocumentHeaderRecordFields)
                             .i16("document_type", 5)
                             .text("order_number", "000123")
                             .text("credit_number", "CR0009")
                             .text("bill_to_name", "Northern Tools")
                             .text("division", "01")
                             .text("document_date", "240131")
                             .i16("next_for_customer", 9)
                             .i32("first_line", 100000)
                             .bytes());
  EXPECT_TRUE(decode_document_header_record(out).is_credit_note());
  EXPECT_FALSE(decode_document_header_record(out).is_order());

  const std::string lraw = pattern(kDocumentLineRecordLength);
  DocumentLineRecord l = decode_document_line_record(lraw);
  expect_same_bytes(encode(l), lraw);
  l.product_code = "20-P-M-BLUE";
  l.quantity_ordered = 2.5f;
  l.line_amount = 1234.5678;
  l.next_line = 0;
  const std::string lout = encode(l);
  expect_same_bytes(lout, Expected(lraw, kDocumentLineRecordFields)
                              .text("product_code", "20-P-M-BLUE")
                              .f32("quantity_ordered", 2.5f)
                              .f64("line_amount", 1234.5678)
                              .i32("next_line", 0)
                              .bytes());
  // 1234.5678 needs the 8-byte field: floats near 1234 are about 0.00012 apart, so a detour
  // through float would miss the tolerance of a few units in the last place.
  EXPECT_DOUBLE_EQ(decode_document_line_record(lout).line_amount, 1234.5678);
}

// These structs model nothing but product codes, so all other bytes can only come from raw. For
// the RBBODY record, NEW-4 and seven blanks replace bytes 13 to 24, while 0 to 12 and 25 to 136
// stay. In the POBODY record the changed range is 6 to 17.
TEST(ModuleFileLayouts, ProductCodeOnlyFilesRewriteJustTheCodes) {
  const std::string c = pattern(kSpecialPriceCustomerRecordLength);
  SpecialPriceCustomerRecord sc = decode_special_price_customer_record(c);
  expect_same_bytes(encode(sc), c);
  sc.product_code_1 = "NEW-1";
  sc.product_code_2 = "NEW-2";
  expect_same_bytes(encode(sc), Expected(c, kSpecialPriceCustomerRecordFields)
                                    .text("product_code_1", "NEW-1")
                                    .text("product_code_2", "NEW-2")
                                    .bytes());

  const std::string i = pattern(kSpecialPriceItemRecordLength);
  SpecialPriceItemRecord si = decode_special_price_item_record(i);
  expect_same_bytes(encode(si), i);
  si.product_code = "NEW-3";
  expect_same_bytes(encode(si), Expected(i, kSpecialPriceItemRecordFields).text("product_code", "NEW-3").bytes());

  const std::string rb = pattern(kRbLineRecordLength);
  RbLineRecord r = decode_rb_line_record(rb);
  expect_same_bytes(encode(r), rb);
  r.product_code = "NEW-4";
  expect_same_bytes(encode(r), Expected(rb, kRbLineRecordFields).text("product_code", "NEW-4").bytes());

  const std::string po = pattern(kPurchaseOrderLineRecordLength);
  PurchaseOrderLineRecord p = decode_purchase_order_line_record(po);
  expect_same_bytes(encode(p), po);
  p.product_code = "NEW-5";
  expect_same_bytes(encode(p), Expected(po, kPurchaseOrderLineRecordFields).text("product_code", "NEW-5").bytes());
}

TEST(ModuleFileLayouts, JobRoundTripKeepsOtherBytes) {
  JobIndexEntry e = decode_job_index_entry(pattern(kJobIndexRecordLength));
  expect_same_bytes(encode(e), pattern(kJobIndexRecordLength));
  e.job_number = "J00001";
  // Record number 0 makes the entry not live although its job number is filled in.
  e.job_record = 0;
  EXPECT_FALSE(e.live());
  expect_same_bytes(encode(e), Expected(pattern(8), kJobIndexEntryFields)
                                   .text("job_number", "J00001")
                                   .i16("job_record", 0)
                                   .bytes());

  const std::string raw = pattern(kJobRecordLength);
  JobRecord j = decode_job_record(raw);
  expect_same_bytes(encode(j), raw);
  j.job_number = "J00001";
  j.job_status = "U";
  j.scheduled_date = "240215";
  j.job_kind = "B";
  j.finished_good_code = "BIKE-26";
  j.job_quantity = 40;
  expect_same_bytes(encode(j), Expected(raw, kJobRecordFields)
                                   .text("job_number", "J00001")
                                   .text("job_status", "U")
                                   .text("scheduled_date", "240215")
                                   .text("job_kind", "B")
                                   .text("finished_good_code", "BIKE-26")
                                   .f32("job_quantity", 40)
                                   .bytes());
}

TEST(ModuleFileLayouts, BillOfMaterialRoundTripKeepsOtherBytes) {
  const std::string hraw = pattern(kBillOfMaterialRecordLength, 5);
  BillOfMaterialHeader h = decode_bill_of_material_header(hraw);
  expect_same_bytes(encode(h), hraw);
  h.line_count = 3;
  h.rebuilt_date = "240301";
  expect_same_bytes(encode(h), Expected(hraw, kBillOfMaterialHeaderFields)
                                   .i16("line_count", 3)
                                   .text("rebuilt_date", "240301")
                                   .bytes());

  const std::string raw = pattern(kBillOfMaterialRecordLength);
  BillOfMaterialLine l = decode_bill_of_material_line(raw);
  expect_same_bytes(encode(l), raw);
  l.parent_code = "BIKE-26";
  l.division = "01";
  l.reserved_text = "PH1";
  // The expected bytes below spell the marker out in full, which pins the constant's text. Its 12
  // characters fill the field, so no padding takes part in the comparison that deleted() makes
  // after decoding.
  l.component_code = kDeletedComponentCode;
  l.quantity = 2;
  l.next_line = 4;
  expect_same_bytes(encode(l), Expected(raw, kBillOfMaterialLineFields)
                                   .text("parent_code", "BIKE-26")
                                   .text("division", "01")
                                   .text("reserved_text", "PH1")
                                   .text("component_code", "*@*@*@*@*@*@")
                                   .f32("quantity", 2)
                                   .i16("next_line", 4)
                                   .bytes());
  EXPECT_TRUE(decode_bill_of_material_line(encode(l)).deleted());
}

// Each field of the record gets a new value, so what is left of the pattern is the two reserved
// ranges, bytes 49 to 56 and 58 to 63. They must come through from raw.
TEST(ModuleFileLayouts, StocktakeRoundTripKeepsReservedBytes) {
  const std::string hraw = pattern(kStocktakeRecordLength, 2);
  StocktakeHeader h = decode_stocktake_header(hraw);
  expect_same_bytes(encode(h), hraw);
  h.record_count = 0;
  h.stocktake_date = "240630";
  expect_same_bytes(encode(h), Expected(hraw, kStocktakeHeaderFields)
                                   .i16("record_count", 0)
                                   .text("stocktake_date", "240630")
                                   .bytes());

  const std::string raw = pattern(kStocktakeRecordLength);
  StocktakeRecord s = decode_stocktake_record(raw);
  expect_same_bytes(encode(s), raw);
  s.product_code = "20-P-M-BLUE";
  s.division = "01";
  s.frozen_qty_1 = 3;
  s.frozen_qty_2 = -1.5f;
  s.frozen_cost_1 = 12.345;
  s.frozen_cost_2 = 0;
  s.counted_qty = 7;
  s.item_record = 42;
  // A negative link means no tag, just as 0 does, and must be stored as a signed value rather than
  // changed to 0.
  s.first_tag = -1;
  s.product_line = "BIK";
  s.count_equals_book = "1";
  expect_same_bytes(encode(s), Expected(raw, kStocktakeRecordFields)
                                   .text("product_code", "20-P-M-BLUE")
                                   .text("division", "01")
                                   .f32("frozen_qty_1", 3)
                                   .f32("frozen_qty_2", -1.5f)
                                   .f64("frozen_cost_1", 12.345)
                                   .f64("frozen_cost_2", 0)
                                   .f32("counted_qty", 7)
                                   .i16("item_record", 42)
                                   .i16("first_tag", -1)
                                   .text("product_line", "BIK")
                                   .text("count_equals_book", "1")
                                   .bytes());
  EXPECT_TRUE(decode_stocktake_record(encode(s)).count_is_book());

  const std::string thraw = pattern(kCountTagRecordLength, 4);
  CountTagHeader th = decode_count_tag_header(thraw);
  expect_same_bytes(encode(th), thraw);
  th.record_count = 9;
  expect_same_bytes(encode(th), Expected(thraw, kCountTagHeaderFields).i16("record_count", 9).bytes());

  const std::string traw = pattern(kCountTagRecordLength);
  CountTagRecord t = decode_count_tag_record(traw);
  expect_same_bytes(encode(t), traw);
  t.tag_number = "000120";
  t.product_code = "20-P-M-BLUE";
  t.division = "01";
  t.count = 2;
  t.units_per_count = 12;
  // 24 is 2 × 12 here, but encode stores the three numbers independently and does not work out the
  // product. Whoever changes a count has to set tag_quantity as well.
  t.tag_quantity = 24;
  t.next_tag = 0;
  expect_same_bytes(encode(t), Expected(traw, kCountTagRecordFields)
                                   .text("tag_number", "000120")
                                   .text("product_code", "20-P-M-BLUE")
                                   .text("division", "01")
                                   .f32("count", 2)
                                   .f32("units_per_count", 12)
                                   .f32("tag_quantity", 24)
                                   .i16("next_tag", 0)
                                   .bytes());
}

// The code change rewrites only the product code; a -0.0 quantity of the stocktaking programs
// must come back as the same bytes, not as +0.0.
TEST(ModuleFileLayouts, CodeChangeKeepsNegativeZeroQuantities) {
  std::string raw(kStocktakeRecordLength, ' ');
  codec::put_text(raw, 0, 12, "OLD-CODE");
  const float nz = -0.0f;
  // Copied in directly at the offset of frozen_qty_1, so the starting bytes do not depend on the
  // codec. In little-endian order -0.0f is 00 00 00 80 and +0.0f is four zero bytes. The two
  // compare equal as numbers, so only a byte comparison can tell them apart. The 8-byte case below
  // is at frozen_cost_1.
  std::memcpy(raw.data() + 14, &nz, 4);
  const double nzd = -0.0;
  std::memcpy(raw.data() + 22, &nzd, 8);
  StocktakeRecord s = decode_stocktake_record(raw);
  s.product_code = "NEW-CODE";
  std::string want = raw;
  codec::put_text(want, 0, 12, "NEW-CODE");
  expect_same_bytes(encode(s), want);
}

// The division is appended as text, which is why HO works as well as 01 and why the leading zero
// of 01 is kept. The result is a base name without the file extension.
TEST(ModuleFileLayouts, StocktakeFilesAreNamedByDivision) {
  EXPECT_EQ(stocktake_base_name("01"), "INSTK01");
  EXPECT_EQ(count_tag_base_name("01"), "INTAGS01");
  EXPECT_EQ(stocktake_base_name("HO"), "INSTKHO");
}

// A record made here, with nothing read before, is the record length with blanks where the other
// module's bytes would be.
TEST(ModuleFileLayouts, FreshRecordIsBlankOutsideTheKnownFields) {
  CustomerRecord c;
  c.customer_code = "C1";
  const std::string out = encode(c);
  // Fatal on purpose: substr throws when its start lies beyond the end of the string, so the size
  // has to be right before the slices below are taken.
  ASSERT_EQ(out.size(), kCustomerRecordLength);
  const FieldSpec& gap = field(kCustomerRecordFields, "reserved_1");
  EXPECT_EQ(out.substr(gap.offset, gap.width), std::string(gap.width, ' '));
  EXPECT_EQ(out.substr(6, 6), "C1    ");

  // A longer buffer is cut to the record length rather than spilling into the next record.
  DocumentLineRecord l;
  l.raw = std::string(kDocumentLineRecordLength + 10, 'x');
  EXPECT_EQ(encode(l).size(), kDocumentLineRecordLength);
}

// ---- label records ----

TEST(LabelRecords, DefaultLayoutIsWrittenByteForByte) {
  LabelLayoutRecord r;
  // Eight entries each, so kLabelFieldCount must not exceed 8. The expected record is 1 marker
  // byte, 8 × 4 bytes of numbers and 40 blanks, 73 in all.
  const int16_t lines[] = {0, 1, 0, 6, 1, 0, 0, 0};
  const int16_t cols[] = {0, 5, 0, 5, 20, 0, 0, 0};
  for (int i = 0; i < kLabelFieldCount; ++i) {
    r.label_line[i] = lines[i];
    r.label_column[i] = cols[i];
  }
  const std::string out = encode(r);
  std::string want = "@";
  for (int i = 0; i < kLabelFieldCount; ++i) {
    // Built by hand, low byte first: column 20 becomes 14 00 in hex. Writing a fixed zero as the
    // high byte works only while the sample values stay below 256.
    want += static_cast<char>(lines[i]);
    want += '\0';
    want += static_cast<char>(cols[i]);
    want += '\0';
  }
  want += std::string(40, ' ');
  EXPECT_EQ(out, want);
  LabelLayoutRecord back = decode_label_layout_record(out);
  EXPECT_TRUE(back.has_layout);
  EXPECT_EQ(back.label_line, r.label_line);
  EXPECT_EQ(back.label_column, r.label_column);
  // An all-blank record is the case of no layout saved; it must be told apart from a saved layout
  // whose positions are all 0.
  EXPECT_FALSE(decode_label_layout_record(std::string(kLabelRecordLength, ' ')).has_layout);
}

TEST(LabelRecords, OptionRecordAndTheValuesCarriedToTheNextSave) {
  LabelOptionRecord o;
  o.option_value_a = 300;
  o.option_value_b = -2;
  o.preview_lines = 10;
  const std::string out = encode(o);
  ASSERT_EQ(out.size(), kLabelRecordLength);
  EXPECT_EQ(out[0], '@');
  EXPECT_EQ(codec::get_i16(out, 1), 300);
  EXPECT_EQ(codec::get_i16(out, 3), -2);
  // Bytes 5 to 20 are binary zeros while the tail from 23 on is blanks. The two fillers are not
  // interchangeable, because a blank pair read as a number is not 0.
  EXPECT_EQ(out.substr(5, 16), std::string(16, '\0'));
  EXPECT_EQ(codec::get_i16(out, 21), 10);
  EXPECT_EQ(out.substr(23), std::string(50, ' '));
  // The next run reads its carried values from the blanks at 49 and 51.
  EXPECT_EQ(codec::get_i16(out, kLabelOptionCarryOffsetA), 8224);
  EXPECT_EQ(codec::get_i16(out, kLabelOptionCarryOffsetB), 8224);
  LabelOptionRecord back = decode_label_option_record(out);
  EXPECT_TRUE(back.has_options);
  EXPECT_EQ(back.option_value_a, 300);
  EXPECT_EQ(back.preview_lines, 10);
}

}  // namespace
}  // namespace cvx
