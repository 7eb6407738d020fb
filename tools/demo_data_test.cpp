#include "tools/demo_data.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/codec.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/sysparam.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct DemoData : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  void SetUp() override {
    cb.data_drive = "F";
    cb.data_path = "\\";
    demo::WriteDemoData(st.data_dir());
  }
};

bool date_form_ok(const std::string& d) {
  static const std::string kMonths = "312831303130313130313031";
  const int yy = std::stoi(d.substr(0, 2)), mm = std::stoi(d.substr(2, 2)), dd = std::stoi(d.substr(4, 2));
  if (yy <= 10 || mm < 1 || mm > 12) return false;
  int days = std::stoi(kMonths.substr(2 * (mm - 1), 2)) + (mm == 2 && IsLeapYear(yy));
  return dd >= 1 && dd <= days;
}

TEST_F(DemoData, DivisionsAndFiscalYearsLoad) {
  std::vector<std::string> list = LoadDivisionTable(r, 4, 31);
  EXPECT_EQ(cb.division_count, 3);  // division 01 has two profit centres
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].substr(0, 2), "01");
  EXPECT_EQ(list[1].substr(0, 2), "02");
  EXPECT_EQ(cb.division_table[2].substr(39, 2), "20");

  EXPECT_EQ(LoadSalesYearCodes(r, 4), "949596");
  LoadFiscalYearRecords(r, 4);
  for (const std::string& year : cb.fiscal_year_records) {
    ASSERT_EQ(year[0], '@');
    std::string previous;
    for (int k = 0; k < 12; ++k) {
      std::string end = year.substr(1 + 6 * k, 6);
      EXPECT_TRUE(date_form_ok(end)) << end;
      EXPECT_LT(previous, end);
      previous = end;
    }
  }
  // The master program's default accounting date lies in the current year.
  EXPECT_LE(cb.fiscal_year_records[1].substr(1, 6), std::string("950131"));
  EXPECT_GE(cb.fiscal_year_records[1].substr(67, 6), std::string("950615"));
  EXPECT_EQ(ReadCentralWarehouseFlag(r, 4), "N");
  EXPECT_EQ(LoadProductLineList(r, 7, 200, ProductLineForm::Record, true).entries.size(), 5u);
}

TEST_F(DemoData, EveryItemIsFoundByCodeAndDivision) {
  ProductIndex px;
  OpenProductIndex(r, px);
  EXPECT_EQ(px.index_count, 50);
  EXPECT_EQ(px.overflow_count, 0);
  r.files().open(1, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  InventoryHeader h = decode_inventory_header(r.files().read(1, 1));
  EXPECT_EQ(h.item_count, 50);
  EXPECT_EQ(h.central_division, "  ");
  for (const char* div : demo::kDivisions)
    for (const demo::DemoProduct& p : demo::kProducts) {
      ProductLookup f = LookUpProduct(r, px, p.code, div);
      ASSERT_EQ(f.where, ProductLookup::Where::Index) << p.code << div;
      ItemRecord item = decode_item_record(r.files().read(1, f.item_record));
      EXPECT_EQ(item.product_code, index_key(p.code, "").substr(0, 12));
      EXPECT_EQ(item.division, div);
    }
  EXPECT_FALSE(IndexHasDeadEntry(r, px));
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
}

TEST_F(DemoData, WritingAgainGivesTheSameFiles) {
  const std::string index = read_host_file(st.data_file("INDEX.RND"));
  write_host_file(st.data_file("INOVER.RND"), "stale");
  demo::WriteDemoData(st.data_dir());
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
}

}  // namespace
}  // namespace cvx
