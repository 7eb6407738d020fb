// The serial grid set-up of item maintenance, as the user meets it.
#include <gtest/gtest.h>

#include "formats/inserial.h"
#include "items/zqmt/test_support.h"

namespace cvx::zqmt_test {
namespace {

std::string enters(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "{Enter}";
  return out;
}

// One division, the grid switch on with the grid's size, the items under INDEX.
void with_grid(Session& s, int rows, int columns, const std::vector<ItemRecord>& items) {
  write_sysparam(s.st, {"01"});
  InventoryHeader h = header();
  h.serial_grid_on = "Y";
  write_items(s.st, h, items);
  std::string inv = read_host_file(s.st.data_file("INVENTOR.RND"));
  codec::put_i16(inv, 13, static_cast<int16_t>(rows));
  codec::put_i16(inv, 15, static_cast<int16_t>(columns));
  write_host_file(s.st.data_file("INVENTOR.RND"), inv);
  std::vector<IndexEntry> keys;
  for (size_t i = 0; i < items.size(); ++i) keys.push_back(entry(items[i].product_code, "01", static_cast<int>(i) + 2));
  write_index(s.st, "INDEX.RND", keys);
}

SerialLotRecord serial_at(const TestStation& st, int k) {
  return decode_serial_lot_record(record_of(st, "INSERIAL.RND", kSerialLotRecordLength, k));
}

// "lot/column=quantity" along the item's chain.
std::string chain_of(const TestStation& st, int item) {
  std::string out;
  auto t = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  for (int32_t k = item_at(st, item).serial_first; k != 0 && out.size() < 2000;) {
    const SerialLotRecord s = serial_at(st, k);
    out += t(s.lot_label) + "/" + t(s.column_label) + "=" + SingleToText4(s.quantity, 10) + " ";
    k = s.next_for_item;
  }
  return out;
}

TEST(SerialSetUp, ANewItemsSerialListIsPresetToOneAndGivesTheStock) {
  Session s;
  with_grid(s, 0, 1, {});  // rows 0: the serial list of 1024
  // To field 17 (the multiplier off): the serial numbers S1 and S2, each 1 as preset.
  s.run("ABC{Enter}Y" "WIDGET{Enter}P{Enter}" + enters(6) + "{Tab}8{Enter}" + enters(5) +
        "Y" "s1{Enter}{Enter}s2{Enter}{Enter}{F10}Y" "{Enter}{Esc}Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  const ItemRecord it = item_at(s.st, 2);
  EXPECT_FLOAT_EQ(it.qty_1, 2);
  EXPECT_EQ(chain_of(s.st, 2), "S1/=1 S2/=1 ");
  const SerialLotRecord first = serial_at(s.st, it.serial_first);
  EXPECT_EQ(first.trans_type, 10);
  EXPECT_DOUBLE_EQ(first.cost, 8);  // price level 2
  EXPECT_EQ(first.movement_date, s.cb.accounting_date);
}

TEST(SerialSetUp, TheDefaultFormGivesTheLabelsOfANewGrid) {
  Session s;
  with_grid(s, 5, 3, {item("ABC")});
  // Two row and two column labels; a width of 99 leaves no column and is taken as 16.
  write_host_file(s.st.data_file("ZQSNGRID.RND"), "2,2,99\r\nLOTA\r\nLOTB\r\nRED\r\nBLUE\r\n");
  s.run("ABC{Enter}3Y{F10}Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // A cell with labels and no quantity writes a record of 0.
  EXPECT_EQ(chain_of(s.st, 2), "LOTA/RED=0 LOTA/BLUE=0 LOTB/RED=0 LOTB/BLUE=0 ");
}

TEST(SerialSetUp, ARewriteKeepsTheStockAndTheMovementsAndAnAbandonedGridWritesNothing) {
  Session s;
  ItemRecord it = item("ABC");
  it.serial_first = 2;
  with_grid(s, 5, 1, {it});
  SerialLotHeader h;
  h.record_count = 3;
  auto rec = [](const std::string& lot, float q, int type, int32_t next) {
    SerialLotRecord r;
    r.product_code = "ABC";
    r.division = "01";
    r.lot_label = lot;
    r.quantity = q;
    r.trans_type = static_cast<int16_t>(type);
    r.source_module = "IN";
    r.next_for_item = next;
    return encode(r);
  };
  // L1 set up with 10 and 10 more, 4 of it sold.
  write_host_file(s.st.data_file("INSERIAL.RND"),
                  encode(h) + rec("L1", 10, 10, 3) + rec("L1", -4, 1, 4) + rec("L1", 10, 10, 0));
  const std::string before = read_host_file(s.st.data_file("INSERIAL.RND"));
  s.run("ABC{Enter}3{F10}NN{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(read_host_file(s.st.data_file("INSERIAL.RND")), before);

  // Confirmed: one set-up record of 20 reused, the other marked; the sale stays behind.
  s.run("ABC{Enter}3{F10}Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(chain_of(s.st, 2), "L1/=20 L1/=-4 *@*@*@*@*@*@*@*@/=10 ");
}

}  // namespace
}  // namespace cvx::zqmt_test
