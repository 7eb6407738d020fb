/*
 * Runs the SYSPARAM loads, the switch rewrite and the product-line list against host files built
 * record by record, so that exact bytes can be compared. The fixture owns the context block, the
 * test station and a Run over both; SetUp fixes the drive and path. write_sysparam must come
 * before a load that is to find something: it puts the file where st.data_file points, and the
 * loader then leaves its result in its return value, in the block, or in both. Tests that expect a
 * message queue its key before the call.
 */
#include "lib/data/sysparam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/sysparam.h"
#include "lib/data/product_lines.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kFile = 4;

// The rates are the same for all records, so two records differ by code, title or profit centre
// alone. The result is a whole encoded record, which lets the tests compare table entries byte for
// byte.
std::string division(const std::string& code, const std::string& title, const std::string& centre) {
  DivisionRecord d;
  d.division_code = code;
  d.division_title = title;
  d.division_rate_a = 1.5f;
  d.division_tax_rate = 7.0f;
  d.profit_centre_code = centre;
  d.reserved = std::string(32, ' ');
  return encode(d);
}

// The year code is not a field of its own here: it is the front of the period-end dates. "95"
// gives "950128" to "951228", and the sales-year load yields "95" for it. A year that is not
// defined still carries its dates; just the marker differs.
std::string fiscal_year(bool defined, const std::string& yy) {
  FiscalYearRecord f;
  f.year_defined_marker = defined ? "@" : " ";
  for (int k = 0; k < 12; ++k) {
    // Two digits and the terminating null.
    char mm[3];
    std::snprintf(mm, sizeof mm, "%02d", k + 1);
    f.period_end_dates[k] = yy + mm + "28";
  }
  return encode(f);
}

// cb and st stand before r because members are initialised in declaration order and r is built
// from both.
struct Sysparam : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};

  void SetUp() override {
    cb.data_drive = "F";
    cb.data_path = "\\";
  }

  // Records 1 to 6 and the division records after them.
  void write_sysparam(const std::vector<std::string>& divisions, const std::string& switch_record = "",
                      const std::vector<std::string>& years = {}) {
    // Record 1 is the two-byte count and 71 reserved bytes, 73 in all. Record 2 holds the switch,
    // 3 to 5 the fiscal years, 6 is blank, so the first division record starts at byte 6 * 73 =
    // 438.
    DivisionCountRecord c;
    c.division_record_count = static_cast<int16_t>(divisions.size());
    c.reserved = std::string(71, ' ');
    std::string bytes = encode(c);
    // The filler puts an "S" at byte 27, so a file written without a switch record holds neither
    // "Y" nor "N" there.
    bytes += switch_record.empty() ? std::string(73, 'S') : switch_record;
    // Years the test does not give are written as not set up, which keeps the division records at
    // their place.
    for (int y = 0; y < 3; ++y) bytes += y < static_cast<int>(years.size()) ? years[y] : fiscal_year(false, "00");
    bytes += std::string(73, ' ');
    for (const auto& d : divisions) bytes += d;
    write_host_file(st.data_file("SYSPARAM.RND"), bytes);
  }
};

// The block's table and the returned list differ on purpose: the table keeps all records in file
// order, the list has one entry for a code and is sorted. With "01", "01", "02" the count is 3 and
// the list has 2 entries.
TEST_F(Sysparam, DivisionTables) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::vector<std::string> list;  // the codes
  };
  const Case cases[] = {
      {"one division", {division("01", "Head Office", "  ")}, {"01"}},
      {"two profit centres",
       {division("01", "Head Office", "10"), division("01", "Head Office", "20"), division("02", "Branch", "  ")},
       {"01", "02"}},
      {"stored out of order", {division("03", "C", ""), division("01", "A", ""), division("02", "B", "")},
       {"01", "02", "03"}},
  };
  for (const Case& c : cases) {
    write_sysparam(c.records);
    std::vector<std::string> list = LoadDivisionTable(r, kFile, 31);
    ASSERT_EQ(cb.division_count, static_cast<int>(c.records.size())) << c.name;
    // The table counts from 1, so record i of the vector is entry i + 1.
    for (size_t i = 0; i < c.records.size(); ++i) EXPECT_EQ(cb.division_table[i + 1], c.records[i]) << c.name;
    ASSERT_EQ(list.size(), c.list.size()) << c.name;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].size(), 31u);
      EXPECT_EQ(list[i].substr(0, 2), c.list[i]) << c.name;
    }
    EXPECT_FALSE(r.files().is_open(kFile));
  }
}

// The codes run from "11" to "50". The 34th, "44", is the last one kept, and the list is built
// from the kept records, so it has 34 entries as well.
TEST_F(Sysparam, MoreDivisionsThanTheBlockHoldsAreCutWithAMessage) {
  std::vector<std::string> records;
  for (int i = 1; i <= 40; ++i) records.push_back(division(std::to_string(10 + i), "Division", ""));
  write_sysparam(records);
  // The filler shows that the load leaves entry 0 alone.
  cb.division_table.fill("untouched");
  st.type("{Enter}");
  std::vector<std::string> list = LoadDivisionTable(r, kFile, 2);
  EXPECT_EQ(cb.division_count, 34);
  EXPECT_EQ(cb.division_table[34], records[33]);
  EXPECT_EQ(cb.division_table[0], "untouched");
  EXPECT_EQ(list.size(), 34u);
  EXPECT_EQ(st.keyboard.pending(), 0u);  // the message waited for its key
}

// The count is stored low byte first. Changing byte 0 turns 2 into 9 while the high byte stays 0;
// the load must stop at the two records that follow and report that count.
TEST_F(Sysparam, ACountPastTheFileReadsOnlyTheRecordsThere) {
  write_sysparam({division("01", "A", ""), division("02", "B", "")});
  std::string bytes = read_host_file(st.data_file("SYSPARAM.RND"));
  bytes[0] = 9;  // names nine records
  write_host_file(st.data_file("SYSPARAM.RND"), bytes);
  st.type("{Enter}");
  LoadDivisionTable(r, kFile, 31);
  EXPECT_EQ(cb.division_count, 2);
}

// No file is written first. The count starts at 5 to show that the load resets it and does not
// leave the old value.
TEST_F(Sysparam, EmptyFileIsNoError) {
  cb.division_count = 5;
  EXPECT_TRUE(LoadDivisionTable(r, kFile, 31).empty());
  EXPECT_EQ(cb.division_count, 0);
  EXPECT_EQ(LoadSalesYearCodes(r, kFile), "000000");
  EXPECT_EQ(ReadCentralWarehouseFlag(r, kFile), "");
  LoadFiscalYearRecords(r, kFile);
  EXPECT_EQ(cb.fiscal_year_records[0], "");
}

TEST_F(Sysparam, YearCodesAndFiscalYears) {
  write_sysparam({}, "", {fiscal_year(true, "94"), fiscal_year(true, "95"), fiscal_year(false, "96")});
  // The third year has the dates of 96 but no marker, so its two characters stay "00". The record
  // itself is still copied into the block below.
  EXPECT_EQ(LoadSalesYearCodes(r, kFile), "949500");
  LoadFiscalYearRecords(r, kFile);
  EXPECT_EQ(cb.fiscal_year_records[1], fiscal_year(true, "95"));
  EXPECT_EQ(cb.fiscal_year_records[2], fiscal_year(false, "96"));
}

TEST_F(Sysparam, WritingTheSwitchKeepsTheOtherBytes) {
  std::string rec2;
  // The letters repeat after 26, so neighbouring bytes differ and a shift by one would show. Byte
  // 27 starts as "B" (27 % 26 = 1).
  for (int i = 0; i < 73; ++i) rec2.push_back(static_cast<char>('A' + i % 26));
  write_sysparam({division("01", "A", "")}, rec2);
  WriteCentralWarehouseFlag(r, kFile, "Y");
  // Record 2 starts at byte 73 of the file. Byte 27 counts from 0 within the record, so the switch
  // is at file byte 100.
  std::string after = read_host_file(st.data_file("SYSPARAM.RND")).substr(73, 73);
  std::string want = rec2;
  want[27] = 'Y';
  EXPECT_EQ(after, want);
  EXPECT_EQ(cb.central_warehouse, "Y");
  EXPECT_EQ(ReadCentralWarehouseFlag(r, kFile), "Y");
  EXPECT_FALSE(r.files().is_open(kFile));
}

TEST_F(Sysparam, MasterProgramLoad) {
  write_sysparam({division("01", "Head Office", "")}, std::string(27, ' ') + "Y" + std::string(45, ' '),
                 {fiscal_year(true, "94"), fiscal_year(true, "95"), fiscal_year(false, "96")});
  // The load replaces the two leading characters of a label and keeps the rest. A year code of
  // "00" leaves its label as it was.
  cb.sales_year_labels = {"xx Last Year", "xx This Year", "97 Next Year"};
  cb.central_warehouse = "N";
  LoadSystemParameters(r, kFile);
  EXPECT_EQ(cb.division_count, 1);
  EXPECT_EQ(cb.central_warehouse, "Y");
  EXPECT_EQ(cb.sales_year_labels[0], "94 Last Year");
  EXPECT_EQ(cb.sales_year_labels[1], "95 This Year");
  EXPECT_EQ(cb.sales_year_labels[2], "97 Next Year");  // not set up: kept
}

// Five lines are in the file: the "*@*" line is dropped, the second "HW " loses to the first, and
// the rest come out sorted as AB, CC, HW. The header's count of 6 does no harm, and a removed file
// gives an empty list.
TEST_F(Sysparam, ProductLineList) {
  auto line = [](const std::string& code, const std::string& d) { return encode(ProductLineRecord{code, d}); };
  ProductLineHeader h;
  h.line_count = 6;  // one more than the file holds
  std::string bytes = encode(h) + line("HW ", "Hardware") + line("*@*", "gone") + line("AB ", "Abrasives") +
                      line("HW ", "Repeat") + line("CC ", "Cables");
  write_host_file(st.data_file("INPRLINE.RND"), bytes);
  ProductLineList list = LoadProductLineList(r, 7, 200, ProductLineForm::Record, true);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0], line("AB ", "Abrasives"));
  EXPECT_EQ(list.entries[2], line("HW ", "Hardware"));
  EXPECT_FALSE(r.files().is_open(7));

  std::remove(st.data_file("INPRLINE.RND").c_str());
  EXPECT_TRUE(LoadProductLineList(r, 7, 200, ProductLineForm::Record, true).entries.empty());
}

}  // namespace
}  // namespace cvx
