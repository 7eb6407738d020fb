/*
 * Checks the record formats in two ways. A table of layouts drives the general tests, which
 * compare each field table with its record length and send random bytes through decode and encode.
 * The remaining tests build records in memory and pin down single offsets, defaults, fallbacks and
 * list-building rules with worked values. They share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>

#include "formats/codec.h"
#include "formats/glspacct.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/insale.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"

namespace cvx {
namespace {

// One row of the general tests: a field table, the length of its record and, where the table has a
// codec of its own, the decode and encode pair as one function.
struct Layout {
  const char* name;
  std::span<const FieldSpec> fields;
  size_t length;
  size_t from = 0;  // the overlay tables cover only part of their record
  size_t to = 0;    // 0: the whole record
  std::function<std::string(std::string_view)> round_trip;
};

// Joins a decoder to its encoder. The type that d returns selects the encode overload, so a row
// names only the decoder and cannot be paired with another record's encoder.
template <class Decode>
std::function<std::string(std::string_view)> via(Decode d) {
  return [d](std::string_view rec) { return encode(d(rec)); };
}

// A record type gets the general checks only once it has a row here. The grid and bar code rows
// describe the same bytes, 13 up to but not including 23, read in two ways; they have no round
// trip because the whole header's row already covers those bytes. The spans stay valid after the
// return, as they point at constant tables and not at locals.
std::vector<Layout> layouts() {
  return {
      {"DivisionCountRecord", kDivisionCountRecordFields, kSysparamRecordLength, 0, 0, via(decode_division_count_record)},
      {"SystemSwitchRecord", kSystemSwitchRecordFields, kSysparamRecordLength, 0, 0, via(decode_system_switch_record)},
      {"FiscalYearRecord", kFiscalYearRecordFields, kSysparamRecordLength, 0, 0, via(decode_fiscal_year_record)},
      {"DivisionRecord", kDivisionRecordFields, kSysparamRecordLength, 0, 0, via(decode_division_record)},
      {"InventoryHeader", kInventoryHeaderFields, kInventoryHeaderLength, 0, 0, via(decode_inventory_header)},
      {"InventoryHeader grid", kInventoryHeaderGridFields, kInventoryHeaderLength, 13, 23, nullptr},
      {"InventoryHeader bar code", kInventoryHeaderBarCodeFields, kInventoryHeaderLength, 13, 23, nullptr},
      {"ItemRecord", kItemRecordFields, kItemRecordLength, 0, 0, via(decode_item_record)},
      {"IndexHeader", kIndexHeaderFields, kIndexRecordLength, 0, 0, via(decode_index_header)},
      {"IndexEntry", kIndexEntryFields, kIndexRecordLength, 0, 0, via(decode_index_entry)},
      {"SalesHeader", kSalesHeaderFields, kSalesRecordLength, 0, 0, via(decode_sales_header)},
      {"SalesHistoryRecord", kSalesHistoryRecordFields, kSalesRecordLength, 0, 0, via(decode_sales_history_record)},
      {"HistoryHeader", kHistoryHeaderFields, kHistoryRecordLength, 0, 0, via(decode_history_header)},
      {"ItemTransactionRecord", kItemTransactionRecordFields, kHistoryRecordLength, 0, 0,
       via(decode_item_transaction_record)},
      {"SerialLotHeader", kSerialLotHeaderFields, kSerialLotRecordLength, 0, 0, via(decode_serial_lot_header)},
      {"SerialNumberHeader", kSerialNumberHeaderFields, kSerialNumberRecordLength, 0, 0,
       via(decode_serial_number_header)},
      {"SerialLotRecord", kSerialLotRecordFields, kSerialLotRecordLength, 0, 0, via(decode_serial_lot_record)},
      {"SerialNumberRecord", kSerialNumberRecordFields, kSerialNumberRecordLength, 0, 0,
       via(decode_serial_number_record)},
      {"ProductLineHeader", kProductLineHeaderFields, kProductLineRecordLength, 0, 0, via(decode_product_line_header)},
      {"ProductLineRecord", kProductLineRecordFields, kProductLineRecordLength, 0, 0, via(decode_product_line_record)},
      {"SpecialAccountHeader", kSpecialAccountHeaderFields, kSpecialAccountRecordLength, 0, 0,
       via(decode_special_account_header)},
      {"InventoryControlRecord", kInventoryControlRecordFields, kSpecialAccountRecordLength, 0, 0,
       via(decode_inventory_control_record)},
  };
}

// Walks each table with a running offset, so a gap, an overlap or a wrong total shows up with the
// record and field name.
TEST(RecordLayouts, FieldsAreContiguousAndFillTheRecord) {
  for (const Layout& l : layouts()) {
    size_t at = l.from;
    for (const FieldSpec& f : l.fields) {
      EXPECT_EQ(f.offset, at) << l.name << " field " << f.name;
      EXPECT_GT(f.width, 0u) << l.name << " field " << f.name;
      // Continues from the field's own offset and not from the expected one, so a single misplaced
      // field does not make every later field fail too.
      at = f.offset + f.width;
    }
    // Rows with a nonzero end must stop there: the two overlays at 23, not at the header's full
    // length.
    EXPECT_EQ(at, l.to ? l.to : l.length) << l.name;
  }
}

// Any bytes at all (a damaged record, another module's reserved bytes) come back unchanged.
TEST(RecordLayouts, DecodeThenEncodeKeepsEveryByte) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. The generator
  // runs on from row to row, so a new row with a round trip changes the bytes that later rows
  // receive.
  std::mt19937 rng(1234);
  for (const Layout& l : layouts()) {
    // The overlay rows hold an empty function, and calling it would throw.
    if (!l.round_trip) continue;
    for (int trial = 0; trial < 50; ++trial) {
      std::string rec(l.length, ' ');
      for (char& c : rec) c = static_cast<char>(rng() & 0xff);
      // Compares bytes and not numbers: a NaN pattern in a floating-point field is unequal to
      // itself as a number, yet must still come back bit for bit.
      EXPECT_EQ(l.round_trip(rec), rec) << l.name;
    }
    // A short record is padded to the full length.
    EXPECT_EQ(l.round_trip("").size(), l.length) << l.name;
  }
}

// Gives the fields different values, so that two swapped offsets cannot cancel out. The numbers
// are exact in binary, which allows comparison without a tolerance.
TEST(ItemRecordLayout, FieldsLieAtTheirOffsets) {
  ItemRecord r = new_item_record("ABC", "01", "U", 0);
  r.qty_1 = 5;
  r.cost_2 = 3.25;
  r.per_quantity = 12;
  // Too large for 16 bits, so a 2-byte write of this field would fail the check at offset 242.
  r.history_first = 70000;
  r.serial_first = -1;
  r.sales_rec_year2 = 9;
  std::string rec = encode(r);
  ASSERT_EQ(rec.size(), 256u);
  // The code is padded to 12 characters, which puts the division at offsets 12 and 13.
  EXPECT_EQ(rec.substr(0, 14), "ABC         01");
  EXPECT_EQ(codec::get_f32(rec, 187), 5.0f);
  EXPECT_EQ(codec::get_f64(rec, 191), 3.25);
  EXPECT_EQ(codec::get_f64(rec, 215), 12.0);
  EXPECT_EQ(codec::get_i16(rec, 225), 9);
  EXPECT_EQ(codec::get_i32(rec, 242), 70000);
  EXPECT_EQ(codec::get_i32(rec, 250), -1);
  EXPECT_EQ(rec.substr(254), "  ");
}

// Country "U" starts an item untaxed and drops the rate passed in; "B" and "C" keep the 7.5 and
// set the first tax flag to "E". The other defaults checked are the same for all three.
TEST(ItemRecordLayout, NewItemDefaultsFollowTheCountry) {
  for (const char* country : {"U", "B", "C"}) {
    bool taxed = std::string(country) != "U";
    ItemRecord r = new_item_record("X", "02", country, 7.5f);
    EXPECT_EQ(r.tax_flag_1, taxed ? "E" : "X") << country;
    EXPECT_EQ(r.tax_flag_2, "E");
    EXPECT_EQ(r.default_tax_rate, taxed ? 7.5f : 0.0f) << country;
    EXPECT_EQ(r.reserved_flag_b, "F");
    EXPECT_EQ(r.reserved_flag_a, " ");
    EXPECT_EQ(r.reserved_code, "  ");
    EXPECT_EQ(r.multiplier_priced, "N");
    EXPECT_EQ(r.per_quantity, 1.0);
    EXPECT_EQ(r.description, std::string(35, ' '));
    EXPECT_EQ(r.qty_1, 0.0f);
    EXPECT_EQ(r.history_last, 0);
  }
}

// Average cost weighs the two costs by their quantities: (5 x 2 + 5 x 3) / 10 = 2.5. With no stock
// there is nothing to divide by, and cost_1 is the answer.
TEST(ItemRecordLayout, StockAverageCostAndPer) {
  ItemRecord r = new_item_record("X", "01", "U", 0);
  r.qty_1 = 5, r.cost_1 = 2.0, r.qty_2 = 5, r.cost_2 = 3.0;
  EXPECT_EQ(stock_on_hand(r), 10.0f);
  EXPECT_DOUBLE_EQ(average_cost(r), 2.5);
  r.qty_1 = 0, r.qty_2 = 0;
  EXPECT_DOUBLE_EQ(average_cost(r), 2.0);
  // Stock is 3 - 5 = -2; plain weighting would give (6 - 15) / -2 = 4.5 instead of the expected
  // 2.0.
  r.qty_1 = 3, r.qty_2 = -5;
  EXPECT_DOUBLE_EQ(average_cost(r), 2.0);  // a negative stock takes cost_1
  r.qty_1 = 1, r.cost_1 = 1.00004, r.qty_2 = 0;
  EXPECT_DOUBLE_EQ(average_cost(r), 1.0);  // costs rounded to 4 places first
  r.qty_1 = 1, r.cost_1 = 1.0, r.qty_2 = 2, r.cost_2 = 2.0;
  // (1 x 1 + 2 x 2) / 3 = 1.66666..., so the result is rounded to 4 places as well.
  EXPECT_DOUBLE_EQ(average_cost(r), 1.6667);
  for (double per : {0.0, -2.0}) {
    // A per quantity of zero or below counts as 1.
    r.per_quantity = per;
    EXPECT_EQ(units_per_price(r), 1.0) << per;
  }
  r.per_quantity = 12;
  EXPECT_EQ(units_per_price(r), 12.0);
}

TEST(InventoryHeaderLayout, NewHeaderBytes) {
  std::string rec = encode(new_inventory_header("01", "990315"));
  ASSERT_EQ(rec.size(), 256u);
  EXPECT_EQ(codec::get_i16(rec, 0), 0);
  EXPECT_EQ(rec.substr(2, 11), "01990315YNN");
  // Rows and columns start as binary zeros, not blanks: two blanks read as a 16-bit integer would
  // give 8224.
  EXPECT_EQ(rec.substr(13, 4), std::string(4, '\0'));
  EXPECT_EQ(rec.substr(17), std::string(239, ' '));
}

// On this reading a grid value outside 1 to 1024 falls back to 1024 rows or 1 column, and 1024
// itself is still accepted. The blank switch in the last case counts as off, since a valid row
// count of 1 is replaced by 1024.
TEST(InventoryHeaderLayout, MaintenanceReadingAndClamps) {
  struct Case {
    const char* grid_switch;
    int16_t rows, columns;
    int want_rows, want_columns;
  } cases[] = {
      {"N", 5, 5, 1024, 1},      // switch off: whatever bytes 13-16 hold
      {"Y", 0, 2000, 1024, 1},   // both outside 1..1024
      {"Y", 1025, -3, 1024, 1},
      {"Y", 12, 4, 12, 4},
      {"Y", 1024, 1024, 1024, 1024},
      {" ", 1, 1, 1024, 1},
  };
  for (const Case& c : cases) {
    InventoryHeader h = new_inventory_header("01", "990101");
    h.serial_grid_on = c.grid_switch;
    set_grid_size(h, c.rows, c.columns);
    // Goes through encode and decode, so the settings come from the stored bytes and not just from
    // the struct.
    HeaderSettings s = read_header_settings(decode_inventory_header(encode(h)));
    EXPECT_EQ(s.grid_rows, c.want_rows) << c.grid_switch << " " << c.rows;
    EXPECT_EQ(s.grid_columns, c.want_columns) << c.grid_switch << " " << c.columns;
  }
  // Without a header the row count falls back to 1, unlike the 1024 used when a header exists with
  // its grid switched off.
  HeaderSettings none = settings_without_header();
  EXPECT_EQ(none.grid_rows, 1);
  EXPECT_EQ(none.grid_columns, 1);
}

// Bar coding counts as on only if its own switch and the alias switch are set and the grid switch
// is not, because grid and bar code settings share bytes.
TEST(InventoryHeaderLayout, BarCodingOnlyUnderTheAliasSwitch) {
  InventoryHeader h = new_inventory_header("01", "990101");
  set_bar_coding(h, "Y", "CODE-39 ");
  h.vendor_code_alias_on = "N";
  EXPECT_FALSE(read_header_settings(h).bar_coding_on);
  h.vendor_code_alias_on = "Y";
  HeaderSettings s = read_header_settings(h);
  EXPECT_TRUE(s.bar_coding_on);
  EXPECT_EQ(s.bar_code_type, "CODE-39 ");
  // A blank division comes back as an empty string, so callers can test for emptiness instead of
  // comparing with two blanks.
  h.central_division = "  ";
  EXPECT_EQ(read_header_settings(h).central_division, "");
  // Under the grid reading byte 13 is part of grid_rows, not the bar-code switch.
  h.serial_grid_on = "Y";
  EXPECT_FALSE(read_header_settings(h).bar_coding_on);
}

// Transactions use a different fallback from the maintenance reading: bad rows become 1, not 1024.
// With the switch off, the stored 1024 rows are ignored and 1 is returned.
TEST(InventoryHeaderLayout, TransactionGridClampsToOne) {
  InventoryHeader h = new_inventory_header("01", "990101");
  h.serial_grid_on = "Y";
  set_grid_size(h, 0, 5000);
  GridSize g = transaction_grid_size(h);
  EXPECT_EQ(g.rows, 1);
  EXPECT_EQ(g.columns, 1);
  set_grid_size(h, 1024, 1);
  g = transaction_grid_size(h);
  EXPECT_EQ(g.rows, 1024);
  EXPECT_EQ(g.columns, 1);
  h.serial_grid_on = "N";
  g = transaction_grid_size(h);
  EXPECT_EQ(g.rows, 1);
}

TEST(SysparamLayout, YearCodes) {
  FiscalYearRecord y;
  y.year_defined_marker = "@";
  // The other periods all begin with 94, so the code 95 can come only from the last period's end
  // date.
  for (int k = 0; k < 12; ++k) y.period_end_dates[k] = "9401" + std::to_string(10 + k);
  y.period_end_dates[11] = "950228";
  std::string set_up = encode(y);
  EXPECT_EQ(decode_fiscal_year_record(set_up).fiscal_year_code(), "95");
  std::string not_set_up = set_up;
  // Blanking byte 0 removes the "@" marker, and the year then yields "00" although its dates are
  // still there; an empty record does the same.
  not_set_up[0] = ' ';
  EXPECT_EQ(sales_year_codes({set_up, set_up, not_set_up}), "959500");
  EXPECT_EQ(sales_year_codes({"", "", ""}), "000000");
}

TEST(SysparamLayout, SwitchRewriteKeepsTheOtherBytes) {
  std::string rec(73, '\0');
  // Byte i holds i + 1, so each byte differs from its neighbours and a shift would show. No byte
  // starts as 'Y', which is 89, so the change at 27 is visible too.
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>(i + 1);
  std::string out = with_central_warehouse_flag(rec, 'Y');
  EXPECT_EQ(out[27], 'Y');
  EXPECT_EQ(out.substr(0, 27), rec.substr(0, 27));
  EXPECT_EQ(out.substr(28), rec.substr(28));
}

// The list is sorted by division code and holds a code once, even when it occurs under two profit
// centres as 01 does here.
TEST(SysparamLayout, DivisionList) {
  auto div = [](const char* code, const char* pc) {
    DivisionRecord d;
    d.division_code = code;
    d.division_title = std::string("Division ") + code;
    d.profit_centre_code = pc;
    return encode(d);
  };
  auto codes = [](const std::vector<std::string>& l) {
    std::string s;
    for (const auto& e : l) s += e.substr(0, 2) + ",";
    return s;
  };
  std::vector<std::string> list = build_division_list({div("03", "A"), div("01", "A"), div("01", "B"), div("02", "A")}, 31);
  EXPECT_EQ(codes(list), "01,02,03,");
  EXPECT_EQ(list[0].size(), 31u);
  EXPECT_EQ(codes(build_division_list({div("01", "A"), div("02", "A")}, 2)), "01,02,");
  EXPECT_TRUE(build_division_list({}, 31).empty());
}

TEST(ProductLineLayout, ReadersDropDeletedAndRepeatedCodes) {
  auto line = [](const char* code, const char* text) { return encode(ProductLineRecord{code, text}); };
  // Positions in this vector are record numbers: 0 is a filler, 1 stands for the header, and the 5
  // lines are records 2 to 6. The reader uses at(), so reading past record 6 throws instead of
  // returning junk.
  std::vector<std::string> file = {"", "", line("B  ", "Bolts"), line("*@*", "gone"), line("A  ", "Anchors"),
                                   line("B  ", "Second bolts"), line("C  ", "Clamps")};
  auto read = [&](int k) { return file.at(k); };
  ProductLineList in_file_order = LoadProductLineList(5, read, 300, ProductLineForm::Record, false);
  ASSERT_EQ(in_file_order.entries.size(), 3u);
  EXPECT_EQ(in_file_order.entries[0], line("B  ", "Bolts"));
  EXPECT_EQ(in_file_order.entries[1].substr(0, 3), "A  ");
  // Numbers follow the kept entries and not the file positions, which would have given 001, 003
  // and 005.
  EXPECT_EQ(in_file_order.numbers, (std::vector<std::string>{"001", "002", "003"}));

  ProductLineList sorted = LoadProductLineList(5, read, 400, ProductLineForm::Bracketed, true);
  ASSERT_EQ(sorted.entries.size(), 3u);
  EXPECT_EQ(sorted.entries[0], "A  [Anchors                       ]");
  // Sorting does not change which duplicate survives: the first B in the file wins, not "Second
  // bolts".
  EXPECT_EQ(sorted.entries[1].substr(0, 9), "B  [Bolts");

  // The third argument caps the entries: three codes qualify, two are returned.
  EXPECT_EQ(LoadProductLineList(5, read, 2, ProductLineForm::Record, true).entries.size(), 2u);
  EXPECT_TRUE(LoadProductLineList(0, read, 200, ProductLineForm::Record, true).entries.empty());
}

// Each failing case changes one input of the passing case: the count, the marker or the leading
// flag, which refuses even when the other two are good.
TEST(SpecialAccountsLayout, SetUpNeedsMarkerAndCount) {
  auto rec1 = [](int16_t n) { return encode(SpecialAccountHeader{n, ""}); };
  std::string marked = encode(InventoryControlRecord{"@", "120000", ""});
  std::string unmarked = encode(InventoryControlRecord{" ", "120000", ""});
  EXPECT_TRUE(special_accounts_set_up(false, rec1(3), marked));
  EXPECT_FALSE(special_accounts_set_up(false, rec1(0), marked));
  EXPECT_FALSE(special_accounts_set_up(false, rec1(3), unmarked));
  EXPECT_FALSE(special_accounts_set_up(true, rec1(3), marked));
}

TEST(SalesFigureLayout, FiscalMonthAndYear) {
  // The cases sit on the year boundaries, where an off-by-one would show: period 12 closes year 1
  // and period 13 is month 1 of year 2.
  struct { int period, month, year; } cases[] = {{1, 1, 1}, {12, 12, 1}, {13, 1, 2}, {24, 12, 2}, {36, 12, 3}};
  for (auto c : cases) {
    EXPECT_EQ(fiscal_month(c.period), c.month) << c.period;
    EXPECT_EQ(fiscal_year_slot(c.period), c.year) << c.period;
  }
  SalesHistoryRecord r;
  r.units_received[11] = -5;
  r.sales_value[0] = 30;
  std::string rec = encode(r);
  // Monthly figures are consecutive 8-byte values, so index 11 of the array at 302 lies at 302 +
  // 88 = 390.
  EXPECT_EQ(codec::get_f64(rec, 302 + 8 * 11), -5.0);
  EXPECT_EQ(codec::get_f64(rec, 110), 30.0);
}

// Names are 12 characters wide, padded where shorter; type 0 gives 12 blanks, so columns keep
// their width.
TEST(HistoryLayout, TypeNames) {
  EXPECT_EQ(history_type_name(2), "Sales Return");
  EXPECT_EQ(history_type_name(9), "Used in Mfg ");
  EXPECT_EQ(history_type_name(0), std::string(12, ' '));
}

}  // namespace
}  // namespace cvx
