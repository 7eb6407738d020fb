#include "stockreports/zqvr/zqvr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "lib/frame/host.h"
#include "lib/reporting/stocktaking_test_support.h"
#include "platform/test_names.h"

namespace cvx {
namespace {

using namespace stocktaking_test;

// Through the ten prompts with one division: all lines, the whole range, all vendors, the sort,
// summary or tags, no threshold; then "Are the above correct" and the printer's ready message.
std::string keys(const std::string& sort = "{Enter}", const std::string& detailed = "N",
                 const std::string& variance = "{Enter}", const std::string& line = "{Enter}") {
  return line + "{Enter}{Enter}{Enter}" + sort + detailed + variance + "Y ";
}

struct Printed {
  RunResult end;
  std::vector<std::string> lines;
};

Printed run(TestStation& st, ContextBlock& cb, const std::string& typed) {
  st.type(typed);
  Printed p;
  p.end = run_program(st, cb, "ZQVR", run_zqvr);
  p.lines = lines_of(st.captured_printers.output["LPT1"]);
  return p;
}

// The first printed line that starts with the text.
std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return l;
  return "";
}

struct Zqvr : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();
  void SetUp() override {
    testing_support::write_sysparam(st, {"01"});
    write_product_lines(st, {{"HW ", "Hardware"}, {"EL ", "Electrical"}});
  }
};

// ---- The computation, read back from the printed columns ----

struct FigureCase {
  const char* name;
  float q1;
  double c1;
  float q2;
  double c2;
  float counted;
  bool count_is_book;
  double per;
  bool on_file;
  // Physical, computer, average, variance units, variance cost, stock value as printed.
  std::vector<std::string> printed;
};
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

struct Figures : Zqvr, ::testing::WithParamInterface<FigureCase> {};

TEST_P(Figures, PrintedColumns) {
  const FigureCase& c = GetParam();
  ItemRecord it = item("BOLT");
  it.per_quantity = c.per;
  write_items(st, {it});
  StocktakeRecord s = stock(c.on_file ? "BOLT" : "GONE", c.on_file ? 2 : 0, c.q1, c.c1, c.counted);
  s.frozen_qty_2 = c.q2;
  s.frozen_cost_2 = c.c2;
  if (c.count_is_book) s.count_equals_book = "1";
  write_stocktake(st, {s});
  write_tags(st, {});
  const Printed p = run(st, cb, keys());
  const std::string l = line_of(p.lines, c.on_file ? "BOLT" : "GONE");
  ASSERT_FALSE(l.empty()) << st.dump();
  using zqvr::C;
  EXPECT_EQ(field(l, C(2), 35), c.on_file ? "ITEM BOLT" : "***Item not on product list***");
  const std::vector<std::string> got = {field(l, C(6), 10), field(l, C(7), 8),  field(l, C(8), 10),
                                        field(l, C(9), 8),  field(l, C(10), 11), field(l, C(11), 11)};
  EXPECT_EQ(got, c.printed);
  // The grand totals carry the record's variance units, cost and value.
  const std::string total = line_of(p.lines, std::string(49, ' ') + "T o t a l");
  EXPECT_EQ(field(total, C(9), 8), c.printed[3]);
  EXPECT_EQ(field(total, C(10), 11), c.on_file ? c.printed[4] : "0.00");
}

INSTANTIATE_TEST_SUITE_P(
    Stock, Figures,
    ::testing::Values(
        FigureCase{"NoBookQuantityAveragesAtTheFirstCost", 0, 2.345, 0, 9, 4, false, 1, true,
                   {"4", "0", "2.35", "4", "9.40", "9.40"}},
        FigureCase{"TwoLayersAndACount", 10, 1, 30, 2, 35, false, 1, true, {"35", "40", "1.75", "-5", "-8.75", "61.25"}},
        FigureCase{"CountEqualsBook", 10, 1, 30, 2, 35, true, 1, true, {"40", "40", "1.75", "0", "0.00", "70.00"}},
        FigureCase{"NegativeCountHasNoValue", 10, 1, 30, 2, -5, false, 1, true,
                   {"-5", "40", "1.75", "-45", "-78.75", "0.00"}},
        FigureCase{"PerTenDividesTheValueOnly", 10, 1, 30, 2, 35, false, 10, true,
                   {"35", "40", "1.75", "-5", "-8.75", "6.13"}},
        FigureCase{"NotOnFileHasNoCostOrValue", 10, 1, 30, 2, 35, false, 1, false, {"35", "40", "1.75", "-5", "", ""}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(StockFigures, BookQuantityIsTakenToFourPlaces) {
  StocktakeRecord s = stocktaking_test::stock("BOLT", 2, 1.00004f, 1, 1);
  const ItemRecord it = stocktaking_test::item("BOLT");
  const zqvr::StockFigures x = zqvr::ComputeStockFigures(s, &it);
  EXPECT_EQ(x.computer, 1.0f);
  EXPECT_EQ(x.variance_units, 0.0f);
}

// ---- Tag detail ----

TEST_F(Zqvr, TagLinesSubtotalsAndTheEmptyLinesAround) {
  write_items(st, {item("ONE"), item("THREE"), item("TWO")});
  StocktakeRecord one = stock("ONE", 2, 5, 1, 5), three = stock("THREE", 3, 9, 1, 9), two = stock("TWO", 4, 4, 1, 4);
  one.first_tag = 2;
  three.first_tag = 3;  // chained 000120, 000105, 000130
  two.first_tag = 6;
  write_stocktake(st, {one, three, two});
  write_tags(st, {tag("000101", 5, 1, 0), tag("000120", 3, 1, 4), tag("000105", 2, 1, 5), tag("000130", 4, 1, 0),
                  tag("000140", 1, 2, 7), tag("000141", 2, 1, 0)});
  const Printed p = run(st, cb, keys("{Enter}", "Y"));
  ASSERT_GE(p.lines.size(), 24u) << st.dump();
  using zqvr::C;
  auto row = [&](size_t i) { return p.lines[i]; };
  // One tag: its fields and the figures on the item's line, right after the heading.
  EXPECT_EQ(field(row(10), C(1), 12), "ONE");
  EXPECT_EQ(field(row(10), C(3), 6), "000101");
  EXPECT_EQ(field(row(10), C(4), 6), "5");
  EXPECT_EQ(field(row(10), C(6), 10), "5");
  // Three tags: an empty line first, the tags in number order, the subtotal, an empty line.
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(field(row(12), C(1), 12), "THREE");
  std::vector<std::string> numbers = {field(row(12), C(3), 6), field(row(13), C(3), 6), field(row(14), C(3), 6)};
  EXPECT_EQ(numbers, (std::vector<std::string>{"000105", "000120", "000130"}));
  EXPECT_EQ(field(row(12), C(6), 10), "2");
  EXPECT_EQ(field(row(13), C(1), 12), "");
  EXPECT_EQ(field(row(15), C(3), 8), "Subtotal");
  EXPECT_EQ(field(row(15), C(6), 10), "9");
  EXPECT_EQ(row(16), "");
  // Two tags after that empty line: no second empty line before them.
  EXPECT_EQ(field(row(17), C(1), 12), "TWO");
  EXPECT_EQ(field(row(17), C(5), 4), "2");
  EXPECT_EQ(field(row(17), C(6), 10), "2");
  EXPECT_EQ(field(row(19), C(3), 8), "Subtotal");
  EXPECT_EQ(row(20), "");
}

TEST_F(Zqvr, PageBreakInsideAnItemsTagsRepeatsItsCodeAndDescription) {
  cb.printer_slots[0].form_length = 20;
  cb.page_length = 20;
  write_items(st, {item("MANY")});
  StocktakeRecord s = stock("MANY", 2, 8, 1, 8);
  s.first_tag = 2;
  std::vector<CountTagRecord> tags;
  for (int i = 0; i < 8; ++i) tags.push_back(tag("00010" + std::to_string(i), 1, 1, static_cast<int16_t>(i < 7 ? i + 3 : 0)));
  write_stocktake(st, {s});
  write_tags(st, tags);
  const Printed p = run(st, cb, keys("{Enter}", "Y"));
  using zqvr::C;
  // Page 1: the heading's ten lines and five tag lines; the sixth tag starts page 2 after its
  // heading, on a line that repeats the item.
  ASSERT_GE(p.lines.size(), 32u) << st.dump();
  EXPECT_EQ(field(p.lines[14], C(3), 6), "000104");
  EXPECT_NE(p.lines[20].find("Page    2"), std::string::npos) << p.lines[20];
  EXPECT_EQ(field(p.lines[30], C(1), 12), "MANY");
  EXPECT_EQ(field(p.lines[30], C(2), 35), "ITEM MANY");
  EXPECT_EQ(field(p.lines[30], C(3), 6), "000105");
}

// ---- Passes by product line ----

TEST_F(Zqvr, SortByLineWalksEachLiveLineOnceInFileOrder) {
  // HW, EL, HW again, a deleted record and GA: HW and EL print once each, GA with zero totals.
  write_product_lines(st, {{"HW ", "Hardware"}, {"EL ", "Electrical"}, {"HW ", "Again"}, {"*@*", ""}, {"GA ", "Garden"}});
  write_items(st, {item("BOLT"), item("CABLE", "EL "), item("ODD", "XX ")});
  write_stocktake(st, {stock("BOLT", 2, 10, 1, 4), stock("CABLE", 3, 10, 2, 9, "EL "), stock("ODD", 4, 10, 1, 0, "XX ")});
  write_tags(st, {});
  const Printed p = run(st, cb, keys("P"));
  std::vector<std::string> headings;
  for (const std::string& l : p.lines)
    if (l.rfind("Product Line: ", 0) == 0) headings.push_back(l.substr(0, 17));
  EXPECT_EQ(headings, (std::vector<std::string>{"Product Line: HW ", "Product Line: EL ", "Product Line: GA "}));
  using zqvr::C;
  std::vector<std::string> totals;
  for (const std::string& l : p.lines)
    if (field(l, C(3), 13).rfind("Total for", 0) == 0) totals.push_back(field(l, C(3), 13) + "|" + field(l, C(9), 8));
  EXPECT_EQ(totals, (std::vector<std::string>{"Total for HW|-6", "Total for EL|-1", "Total for GA|0"}));
  EXPECT_TRUE(line_of(p.lines, "ODD").empty());
  // The grand total counts each record once.
  EXPECT_EQ(field(line_of(p.lines, std::string(49, ' ') + "T o t a l"), C(9), 8), "-7");
}

struct ThresholdCase {
  const char* name;
  const char* answer;
  std::vector<std::string> printed;
  const char* heading;  // "" for none
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

struct Thresholds : Zqvr, ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Thresholds, PrintOnlyVariancesAtLeastTheAmount) {
  const ThresholdCase& c = GetParam();
  // Variances: SMALL 2 units at 3.00 (cost 6), BIG 6 units at 0.50 (cost 3), EVEN none.
  write_items(st, {item("BIG"), item("EVEN"), item("SMALL")});
  write_stocktake(st, {stock("BIG", 2, 10, 0.5, 4), stock("EVEN", 3, 10, 1, 10), stock("SMALL", 4, 10, 3, 8)});
  write_tags(st, {});
  const Printed p = run(st, cb, keys("P", "N", c.answer));
  std::vector<std::string> printed;
  for (const char* code : {"BIG", "EVEN", "SMALL"})
    if (!line_of(p.lines, code).empty()) printed.push_back(code);
  EXPECT_EQ(printed, c.printed);
  ASSERT_GE(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[2].size() > 100 ? p.lines[2].substr(p.lines[2].find("Variance")) : std::string(), c.heading);
}

INSTANTIATE_TEST_SUITE_P(
    Variance, Thresholds,
    ::testing::Values(ThresholdCase{"ValueFive", "$5{Enter}", {"SMALL"}, "Variance : 5"},
                      ThresholdCase{"UnitsFive", "5{Enter}", {"BIG"}, "Variance : 5"},
                      ThresholdCase{"DollarAloneIsNone", "${Enter}", {"BIG", "EVEN", "SMALL"}, ""},
                      ThresholdCase{"ZeroIsNone", "0{Enter}", {"BIG", "EVEN", "SMALL"}, ""},
                      ThresholdCase{"TextIsAskedAgain", "abc{Enter}{Tab}{Enter}", {"BIG", "EVEN", "SMALL"}, ""}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(Zqvr, ThresholdTypedBeforeChoosingTagsDoesNotApply) {
  write_items(st, {item("BIG"), item("EVEN")});
  write_stocktake(st, {stock("BIG", 2, 10, 0.5, 4), stock("EVEN", 3, 10, 1, 10)});
  write_tags(st, {});
  // Sort blank and a threshold of 5 units left with Up: over the tag prompts (passed over) to the
  // tag question, Up again to the sort, "T"; the tag range; then the variance prompt is passed over.
  const std::string typed = "{Enter}{Enter}{Enter}{Enter}{Enter}N5{Up}{Up}T{Enter}{Enter}Y ";
  const Printed p = run(st, cb, typed);
  EXPECT_FALSE(line_of(p.lines, "EVEN").empty()) << st.dump();
}

TEST_F(Zqvr, ProductLinePatternMatchesTheOtherPlaces) {
  write_items(st, {item("A"), item("B"), item("C")});
  write_stocktake(st, {stock("A", 2, 1, 1, 1, "H1W"), stock("B", 3, 1, 1, 1, "H2W"), stock("C", 4, 1, 1, 1, "H2X")});
  write_tags(st, {});
  const Printed p = run(st, cb, keys("{Enter}", "N", "{Enter}", "H?W{Enter}"));
  EXPECT_FALSE(line_of(p.lines, "A ").empty()) << st.dump();
  EXPECT_FALSE(line_of(p.lines, "B ").empty());
  EXPECT_TRUE(line_of(p.lines, "C ").empty());
}

// ---- Bin order ----

// The codes of the record lines (a code and a book quantity), in print order over all pages.
std::vector<std::string> printed_codes(const std::vector<std::string>& lines) {
  std::vector<std::string> codes;
  for (const std::string& l : lines) {
    const std::string book = field(l, zqvr::C(7), 8);
    if (l[0] != '-' && !field(l, 1, 12).empty() && !book.empty() && book.find_first_not_of("-.0123456789") == std::string::npos)
      codes.push_back(field(l, 1, 12));
  }
  return codes;
}

TEST_F(Zqvr, SortByBinPutsEqualBinsInCodeOrderAndALowerCaseBinLast) {
  auto in_bin = [](const std::string& code, const std::string& bin) {
    ItemRecord it = item(code);
    it.bin_location = bin;
    return it;
  };
  write_items(st, {in_bin("AXLE", "B2"), in_bin("BOLT", "A1"), in_bin("NUT", "A1"), in_bin("PIN", "a0")});
  // GONE is not on file: no bin, so first.
  write_stocktake(st, {stock("AXLE", 2, 1, 1, 1), stock("BOLT", 3, 1, 1, 2), stock("GONE", 0, 1, 1, 1),
                       stock("NUT", 4, 1, 1, 3), stock("PIN", 5, 1, 1, 4)});
  write_tags(st, {});
  const Printed p = run(st, cb, keys("B"));
  EXPECT_EQ(printed_codes(p.lines), (std::vector<std::string>{"GONE", "BOLT", "NUT", "AXLE", "PIN"})) << st.dump();
  EXPECT_EQ(field(line_of(p.lines, std::string(49, ' ') + "T o t a l"), zqvr::C(9), 8), "6");
}

TEST_F(Zqvr, SortByBinOverSeveralRunsTakesEachRecordOnceAndLeavesNoWorkFile) {
  // 450 records in code order whose bins run the other way: a written run of 400 and 50 in memory.
  std::vector<ItemRecord> items;
  std::vector<StocktakeRecord> records;
  std::vector<std::string> expected;
  for (int i = 0; i < 450; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%04d", i);
    ItemRecord it = item(code);
    it.bin_location = "B" + std::to_string(2000 - i);
    items.push_back(it);
    records.push_back(stock(code, static_cast<int16_t>(i + 2), 1, 1, 1));
    expected.insert(expected.begin(), code);
  }
  write_items(st, items);
  write_stocktake(st, records);
  write_tags(st, {});
  const Printed p = run(st, cb, keys("B"));
  EXPECT_EQ(printed_codes(p.lines), expected);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(st.data_file("X")).parent_path()))
    names.push_back(e.path().filename().string());
  EXPECT_NE(std::find(names.begin(), names.end(), "INSTK01.RND"), names.end());
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("MS", 0) == 0; }), 0);
}

// ---- The item of a stock record ----

TEST_F(Zqvr, ItemMovedOrAliasedIsFoundThroughTheIndex) {
  ItemRecord aliased = item("REAL");
  aliased.vendor_product_code = "ALIAS";
  write_items(st, {item("MOVED"), aliased}, /*alias_on=*/true);
  // MOVED's record number names REAL's record; BAD's is past the file; ALIAS is REAL's alias key.
  write_stocktake(st, {stock("ALIAS", 0, 1, 1, 1), stock("BAD", 900, 1, 1, 1), stock("MOVED", 3, 1, 1, 1)});
  write_tags(st, {});
  const Printed p = run(st, cb, keys());
  EXPECT_EQ(field(line_of(p.lines, "MOVED"), zqvr::C(2), 35), "ITEM MOVED") << st.dump();
  // With the alias switch on, neither the alias nor a record not on file prints.
  EXPECT_TRUE(line_of(p.lines, "ALIAS").empty());
  EXPECT_TRUE(line_of(p.lines, "BAD").empty());
}

TEST_F(Zqvr, RecordNotOnFilePassesAVendorSelectionOnlyForAll) {
  write_items(st, {item("BOLT")});
  write_stocktake(st, {stock("BOLT", 2, 1, 1, 1), stock("GONE", 0, 1, 1, 1)});
  write_tags(st, {});
  Printed p = run(st, cb, "{Enter}{Enter}{Enter}AC??{Enter}{Enter}N{Enter}Y ");
  EXPECT_FALSE(line_of(p.lines, "BOLT").empty()) << st.dump();
  EXPECT_TRUE(line_of(p.lines, "GONE").empty());
}

// ---- Not initialized, the central division, Esc ----

TEST_F(Zqvr, MissingStocktakingFileIsNotInitialized) {
  write_items(st, {item("BOLT")});
  const Printed p = run(st, cb, " ");
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
  EXPECT_TRUE(shown_somewhere(st, "Stocktaking file is not initialized."));
  EXPECT_TRUE(shown_somewhere(st, "Returning to stocktaking menu.  Please wait ..."));
  EXPECT_TRUE(p.lines.empty());
}

TEST_F(Zqvr, DivisionChosenFromTheListNamesItInTheMessage) {
  testing_support::write_sysparam(st, {"01", "02"});
  write_items(st, {item("BOLT")});
  write_stocktake(st, {stock("BOLT", 2, 1, 1, 1)});
  const Printed p = run(st, cb, "{Tab}02{Enter} ");
  EXPECT_TRUE(shown_somewhere(st, "Stocktaking file not initialized for division 02.")) << st.dump();
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
  EXPECT_TRUE(p.lines.empty());
}

TEST_F(Zqvr, DivisionKeptAtPromptOneIsCheckedBeforeTheCodes) {
  testing_support::write_sysparam(st, {"01", "02"});
  write_items(st, {item("AAA"), item("ZZZ")});
  write_stocktake(st, {stock("AAA", 2, 1, 1, 5), stock("ZZZ", 3, 1, 1, 5)});
  write_tags(st, {});
  // A blank division keeps 01 without choosing it; the codes still come from its file.
  const Printed p = run(st, cb, "{Tab}{Enter}" + keys());
  EXPECT_FALSE(line_of(p.lines, "AAA").empty()) << st.dump();
  EXPECT_FALSE(line_of(p.lines, "ZZZ").empty());
  EXPECT_EQ(field(line_of(p.lines, std::string(49, ' ') + "T o t a l"), zqvr::C(9), 8), "8");
}

TEST_F(Zqvr, CentralDivisionMissingLeavesAtOnce) {
  cb.central_warehouse = "Y";
  write_items(st, {item("BOLT")}, false, "07");
  const Printed p = run(st, cb, " ");
  EXPECT_TRUE(shown_somewhere(st, "Your central division is not setup."));
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
}

TEST_F(Zqvr, EscInAPassPrintsTheCancelLineThenTheTotals) {
  write_items(st, {item("AAA"), item("BBB")});
  write_stocktake(st, {stock("AAA", 2, 1, 1, 5), stock("BBB", 3, 1, 1, 5)});
  write_tags(st, {});
  // Dropped at the pass and at the first record, Esc at the second.
  const Printed p = run(st, cb, keys() + "xx{Esc}");
  ASSERT_GE(p.lines.size(), 14u) << st.dump();
  EXPECT_EQ(field(p.lines[10], 1, 12), "AAA");
  EXPECT_EQ(p.lines[11], std::string(49, ' ') + kCancelledLine);
  EXPECT_EQ(p.lines[12], std::string(kReportLineWidth, '-'));
  EXPECT_EQ(field(p.lines[13], zqvr::C(9), 8), "4");
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
}

TEST_F(Zqvr, ScreenReportGoesToTheViewer) {
  write_items(st, {item("AAA")});
  write_stocktake(st, {stock("AAA", 2, 1, 1, 5)});
  write_tags(st, {});
  st.type(keys().substr(0, keys().size() - 1) + "{F9}O");
  const RunResult end = run_program(st, cb, "ZQVR", run_zqvr);
  EXPECT_EQ(end.target, "ZQRV.EXE");
  EXPECT_TRUE(shown_somewhere(st, "Loading screen report program.  Please wait ..."));
  EXPECT_NE(read_host_file(st.station_file("SCREEN.REP")).find("AAA"), std::string::npos);
}

}  // namespace
}  // namespace cvx
