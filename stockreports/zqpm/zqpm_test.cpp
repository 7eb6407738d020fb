/*
 * Tests the promotions price list at two levels: the price band by direct calls of
 * PromotionPasses, and the whole program by runs on a TestStation. A run test has its files
 * written by SetUp, replaces the ones it wants different, then types its keys ahead and starts
 * run_zqpm. keys_of gives the answers in the order of the prompts, so a prompt that takes one key
 * more or less shifts all the answers after it. Results are read back from the LPT1 capture, which
 * body() cuts down to the lines under the page heading, and from the recorded screens, which
 * shown() searches.
 */
#include "stockreports/zqpm/zqpm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "items/zqpa/test_support.h"
#include "lib/frame/host.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_names.h"
#include "reports/zqre/test_support.h"
#include "stockreports/zqov/test_support.h"

namespace cvx {
namespace {

using stock_test::item;
using stock_test::lines_of;

// ---- The band ----

struct BandCase {
  const char* name;
  double start, end;
  // Prices lie a cent apart around a closed limit: a start of 100 puts the low limit at 90.00, so
  // 89.99 fails and 90.00 passes.
  std::vector<std::pair<double, bool>> prices;  // price and whether it passes
};
// GoogleTest finds this overload by its name and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

struct ZqpmBand : ::testing::TestWithParam<BandCase> {};

TEST_P(ZqpmBand, ChosenPriceInsideTheWidenedBand) {
  const BandCase& c = GetParam();
  zqpm::Selection sel;
  sel.starting_price = c.start;
  sel.ending_price = c.end;
  const zqpm::PriceBand band = zqpm::BandOf(sel);
  for (const auto& [price, passes] : c.prices) {
    ItemRecord it = item("A");
    // The list price is the one to set, because a default Selection chooses PriceField::List.
    it.list_price = price;
    EXPECT_EQ(zqpm::PromotionPasses(sel, band, it), passes) << price;
  }
}

// An end of 200 gives a high limit of 220.00 and an end of 50 one of 55.00. With neither price
// given even -5 passes, so an open low side is not the same as a limit at zero.
INSTANTIATE_TEST_SUITE_P(
    Prices, ZqpmBand,
    ::testing::Values(BandCase{"StartOnly", 100, 0, {{89.99, false}, {90.00, true}, {1e6, true}}},
                      BandCase{"EndOnly", 0, 50, {{0, true}, {55.00, true}, {55.01, false}}},
                      BandCase{"Both", 100, 200, {{89.99, false}, {90.00, true}, {220.00, true}, {220.01, false}}},
                      BandCase{"Neither", 0, 0, {{0, true}, {-5, true}, {1e7, true}}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- The program ----

struct Answers {
  // An empty text is sent as Enter alone, which leaves the field at the value it starts with.
  std::string division, line, material, vendor;
  std::string level;  // one character, typed without Enter; "" keeps "L"
  std::string start, end;
  std::string sort;  // one character; "" keeps "P"
};

// Builds the keys up to and including the sort prompt; the caller adds what follows, since that
// differs by test. With one_division the first answer is left out, because prompt 1 then takes no
// input and the key would go to the product line.
std::string keys_of(const Answers& a, bool one_division = false) {
  auto field = [](const std::string& s) { return s + "{Enter}"; };
  std::string k;
  if (!one_division) k += field(a.division);
  k += field(a.line) + field(a.material) + field(a.vendor);
  // A typed letter completes this prompt by itself, so no Enter may follow it; a spare one would
  // answer the starting price. The sort letter works the same way.
  k += a.level.empty() ? "{Enter}" : a.level;
  k += field(a.start) + field(a.end);
  k += a.sort.empty() ? "{Enter}" : a.sort;
  return k;
}

struct ZqpmRun : ::testing::Test {
  ContextBlock cb = [] {
    ContextBlock c = printing_test::block();
    c.user_level = "9";
    c.printer_code = 99;  // the block's own printer strings
    // Readable marks in place of control codes let the expected lines show exactly where expanded
    // print goes on and off.
    c.prn_cond_expanded_on = "<E>";
    c.prn_cond_expanded_off = "</E>";
    return c;
  }();
  TestStation st;

  void SetUp() override {
    // Two divisions make prompt 1 ask for input; a test that wants it passed over writes the file
    // again with one.
    zqre_test::write_sysparam(st, {"01", "02"});
    zqre_test::write_product_lines(st, {{"B02", "Bolts"}, {"A01", "Abrasives"}});
    pricetax_test::write_vendors(st, {"V1", "V2"});
    ItemRecord s1 = item("S-1"), s2 = item("S-2"), s3 = item("S-3", "02"), s4 = item("S-4"), s5 = item("S-5");
    // Each price_2 is nine tenths of the list price, 9 against 10 for S-1, so a report that took
    // the wrong field shows at once.
    s1.product_line = "A01", s1.vendor_code = "V1", s1.list_price = 10, s1.price_2 = 9;
    s2.product_line = "B02", s2.vendor_code = "V1", s2.list_price = 20, s2.price_2 = 18;
    s3.product_line = "A01", s3.vendor_code = "V2", s3.list_price = 30, s3.price_2 = 27;
    s4.vendor_code = "ZZZ", s4.list_price = 40, s4.price_2 = 36;  // no line; vendor not in APINDEX
    // S-5 has a line but no vendor, and its product type S does not keep it off the list.
    s5.product_line = "A01", s5.list_price = 50, s5.price_2 = 45, s5.product_type = "S";
    stock_test::write_inventory(st, {s1, s2, s3, s4, s5});
  }
  // Keys that a test typed on the station before this call are taken first, ahead of the ones
  // given here.
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQPM", run_zqpm);
  }
  std::string printed() { return st.captured_printers.output["LPT1"]; }
  // The printed lines after the page heading, trailing blanks removed, up to the feed.
  std::vector<std::string> body() {
    std::vector<std::string> lines = lines_of(printed()), v;
    for (size_t i = 8; i < lines.size(); ++i) {
      std::string l = lines[i];
      while (!l.empty() && l.back() == ' ') l.pop_back();
      v.push_back(l);
    }
    while (!v.empty() && v.back().empty()) v.pop_back();
    return v;
  }
  // Searches every recorded screen and not just the last, so a message that was overwritten later
  // is still found.
  bool shown(const std::string& text) {
    for (const auto& shot : st.screen_mem.shown())
      for (int row = 1; row <= 25; ++row)
        if (shot.row_text(row).find(text) != std::string::npos) return true;
    return false;
  }
};

// The description starts at column 24 and the price field at column 70; with its 11 characters the
// price ends at column 80, the last of the report.
std::string detail(const std::string& code, const std::string& price) {
  return PadRight(code, 23) + PadRight("ITEM " + code, 46) + price;
}
// Headings as printed less their trailing blanks: descriptions and names are 30 characters.
const std::string kAbrasives = "A01 - Abrasives";
const std::string kBolts = "B02 - Bolts";
// The vendor code is padded to six characters before the dash, hence the five blanks after V1.
const std::string kV1 = "V1     - VENDOR V1";
const std::string kV2 = "V2     - VENDOR V2";

// Blank codes sort lowest: S-4, without a line, comes before A01, and S-5, without a vendor, comes
// first within A01. A vendor missing from the index, ZZZ, is headed by its code alone.
TEST_F(ZqpmRun, SortByLineThenVendorWithExpandedLineHeadings) {
  const RunResult res = run(keys_of({}) + "Y ");
  EXPECT_EQ(res.target, "ZQMN.EXE");
  const std::vector<std::string> lines = lines_of(printed());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 13), "Acme Supplies");
  EXPECT_EQ(lines[0].substr(72), "Page   1");
  EXPECT_EQ(lines[1].substr(0, 12), "Division:All");
  EXPECT_NE(lines[1].find("Special Promotions Report"), std::string::npos);
  EXPECT_EQ(lines[2].substr(0, 17), "Lowest To Highest");
  EXPECT_EQ(lines[4], "Product                Product                                              List");
  EXPECT_EQ(lines[5], "Code                   Description                                         Price");
  EXPECT_EQ(lines[6], std::string(80, '-'));
  // The expanded-off string goes out after each line heading, so it begins the next line.
  const std::vector<std::string> want = {
      "", "<E>No product line", "</E>", "ZZZ", detail("S-4", "      40.00"),
      "", "<E>" + kAbrasives, "</E>", "No vendor", detail("S-5", "      50.00"),
      "", kV1, detail("S-1", "      10.00"),
      "", kV2, detail("S-3", "      30.00"),
      "", "<E>" + kBolts, "</E>", kV1, detail("S-2", "      20.00")};
  EXPECT_EQ(body(), want) << printed();
}

// Expanded print belongs to the outer group, now the vendor. The change from A01 to B02 within V1
// therefore brings a blank line and a plain line heading, but no second vendor heading.
TEST_F(ZqpmRun, SortByVendorThenLineGivesOneVendorHeadingOverItsLines) {
  Answers a;
  a.sort = "V";
  a.level = "2";
  run(keys_of(a) + "Y ");
  // The price heading fills the last seven columns, 74 to 80.
  EXPECT_EQ(lines_of(printed())[4].substr(73), "Level 2");
  const std::vector<std::string> want = {
      "", "<E>No vendor", "</E>", kAbrasives, detail("S-5", "      45.00"),
      "", "<E>" + kV1, "</E>", kAbrasives, detail("S-1", "       9.00"),
      "", kBolts, detail("S-2", "      18.00"),
      "", "<E>" + kV2, "</E>", kAbrasives, detail("S-3", "      27.00"),
      "", "<E>ZZZ", "</E>", "No product line", detail("S-4", "      36.00")};
  EXPECT_EQ(body(), want) << printed();
}

struct LevelCase {
  const char* name;
  const char* key;
  const char* heading;
  const char* echo;
  const char* price;  // of S-1
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface only adds the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of ZqpmRun.
struct ZqpmLevels : ZqpmRun, ::testing::WithParamInterface<LevelCase> {};

TEST_P(ZqpmLevels, EachPriceFieldWithItsHeadingAndEcho) {
  const LevelCase& c = GetParam();
  Answers a;
  a.material = "S-1";
  a.level = c.key;
  // The material code is looked up in the first division of the list.
  run(keys_of(a) + "Y ");
  EXPECT_TRUE(shown(c.echo));
  const std::vector<std::string> lines = lines_of(printed());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[4].substr(73), c.heading);
  const std::vector<std::string> b = body();
  ASSERT_FALSE(b.empty());
  // S-1 is the only item selected, so its detail line ends the body whatever headings stand above
  // it.
  EXPECT_EQ(b.back(), detail("S-1", c.price));
}

// S-1 has only its list price and price_2 filled in, so levels 1, 3 and 4 expect 0.00. The zero
// price still prints because no band was entered.
INSTANTIATE_TEST_SUITE_P(
    Fields, ZqpmLevels,
    ::testing::Values(LevelCase{"List", "L", "   List", "Print list prices.", "      10.00"},
                      LevelCase{"LevelOne", "1", "Level 1", "Print price level ones.", "       0.00"},
                      LevelCase{"LevelTwo", "2", "Level 2", "Print price level twos.", "       9.00"},
                      LevelCase{"LevelThree", "3", "Level 3", "Print price level threes.", "       0.00"},
                      LevelCase{"LevelFour", "4", "Level 4", "Print price level fours.", "       0.00"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(ZqpmRun, BandSelectionWithItsHeadingAndEchoes) {
  Answers a;
  a.start = "20";
  a.end = "{Bksp}{Bksp}30";  // the field starts as the starting price
  run(keys_of(a) + "Y ");
  // The currency sign floats inside the mask's field.
  EXPECT_TRUE(shown("Starting at     $20.00."));
  EXPECT_TRUE(shown("Ending   at     $30.00."));
  ASSERT_GE(lines_of(printed()).size(), 3u);
  EXPECT_EQ(lines_of(printed())[2].substr(0, 10), "$20 To $30");
  // 18.00 to 33.00: S-2 and S-3.
  std::vector<std::string> codes;
  // Detail lines alone begin with an item code, so this drops the headings and blank lines.
  for (const std::string& l : body())
    if (l.rfind("S-", 0) == 0) codes.push_back(l.substr(0, 3));
  // S-3 comes before S-2 because its line A01 sorts before B02.
  EXPECT_EQ(codes, (std::vector<std::string>{"S-3", "S-2"}));
}

TEST_F(ZqpmRun, StartAboveTheEndIsRefusedAndTheEndAskedAgain) {
  // 80 under a start of 100 is refused; the message waits for the space bar.
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}100{Enter}{Bksp}{Bksp}{Bksp}80{Enter} ");
  // Three Bksp empty the field before 200 is typed; the second Enter then answers the sort prompt.
  run("{Bksp}{Bksp}{Bksp}200{Enter}{Enter}Y ");
  EXPECT_TRUE(shown("The starting price is greater than the ending price."));
  EXPECT_TRUE(shown("Ending   at    $200.00."));
}

TEST_F(ZqpmRun, UnlistedDivisionIsAskedAgain) {
  // No division 09 was written, so prompt 1 takes two answers: this one and the 02 that begins
  // keys_of.
  st.type("09{Enter}");
  Answers a;
  a.division = "02";
  run(keys_of(a) + "Y ");
  EXPECT_TRUE(shown("Print for division 02"));
  EXPECT_EQ(lines_of(printed())[1].substr(0, 11), "Division:02");
  std::vector<std::string> codes;
  for (const std::string& l : body())
    if (l.rfind("S-", 0) == 0) codes.push_back(l.substr(0, 3));
  EXPECT_EQ(codes, (std::vector<std::string>{"S-3"}));
}

TEST_F(ZqpmRun, OneDivisionPassesPromptOneAlsoComingBackWithUp) {
  zqre_test::write_sysparam(st, {"01"});
  // Up at prompt 2 goes to prompt 1, which takes no input and hands on forwards to prompt 2 again.
  Answers a;
  a.line = "B02";
  // Prompt 1 has already passed by itself when the first key is read, so Up is pressed at prompt 2
  // and the answers after it start with the product line.
  run("{Up}" + keys_of(a, true) + "Y ");
  EXPECT_TRUE(shown("Print for division 01"));
  std::vector<std::string> codes;
  for (const std::string& l : body())
    if (l.rfind("S-", 0) == 0) codes.push_back(l.substr(0, 3));
  EXPECT_EQ(codes, (std::vector<std::string>{"S-2"}));
}

// 5,100 keys are 100 more than kKeyCapacity, which is what brings in the sort work file.
TEST_F(ZqpmRun, MoreKeysThanTheArrayHoldsPrintInOrderThroughTheWorkFile) {
  // 5,100 items in reverse code order in INVENTOR, two lines; the index in code order.
  std::vector<ItemRecord> items;
  for (int i = 5099; i >= 0; --i) {
    char code[16];
    std::snprintf(code, sizeof code, "Q%05d", i);
    ItemRecord it = item(code);
    // Alternating lines make the wanted order differ from the index order, so a run that skipped
    // the sort could not pass.
    it.product_line = i % 2 ? "B02" : "A01";
    it.vendor_code = "V1";
    it.list_price = 1;
    items.push_back(it);
  }
  std::vector<stock_test::Entry> entries;
  // Record numbers start at 1 and run against the codes: for i = 0 the entry is Q00000, held in
  // items[5099] and so in record 5100.
  for (int i = 0; i < 5100; ++i) entries.push_back({items[static_cast<size_t>(5099 - i)].product_code, "01", 5100 - i});
  stock_test::write_inventory(st, items, entries);
  // Keeps the whole list on one page, so that no further page headings come between the details.
  cb.page_length = 32767;
  run(keys_of({}) + "Y ");
  std::vector<std::string> codes;
  for (const std::string& l : body())
    if (l.rfind("Q", 0) == 0) codes.push_back(l.substr(0, 6));
  // Stops the test on a wrong count, since the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(codes.size(), 5100u);
  // Line A01 (even numbers) first, then B02, each in code order.
  EXPECT_EQ(codes[0], "Q00000");
  // Line A01 holds the 2,550 even numbers, so its last is 2 x 2549 = 5098 and B02 begins at
  // position 2550.
  EXPECT_EQ(codes[2549], "Q05098");
  EXPECT_EQ(codes[2550], "Q00001");
  EXPECT_EQ(codes[5099], "Q05099");
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.begin() + 2550));
  EXPECT_TRUE(std::is_sorted(codes.begin() + 2550, codes.end()));
  // Nothing of the sort may stay behind in the data directory, where a file name starting with MS
  // fails the test.
  for (const auto& e : std::filesystem::directory_iterator(st.data_dir()))
    EXPECT_NE(e.path().filename().string().rfind("MS", 0), 0u) << e.path();
}

TEST_F(ZqpmRun, NothingPassingPrintsNotEvenAHeading) {
  Answers a;
  // The low limit becomes 900.00, far above the dearest item at 50.00.
  a.start = "1000";
  const RunResult res = run(keys_of(a) + "Y ");
  EXPECT_EQ(res.target, "ZQMN.EXE");
  EXPECT_TRUE(printed().empty());
}

TEST_F(ZqpmRun, EscWhileReadingPrintsNothingAndAScreenReportGoesToTheViewer) {
  const RunResult res = run(keys_of({}) + "Y{F9}O{Esc}");
  EXPECT_EQ(res.target, "ZQRV.EXE");
  // The screen report holds nothing but 0x1A, the end-of-file character of DOS text files.
  EXPECT_EQ(lines_of(read_host_file(st.station_file("SCREEN.REP"))), std::vector<std::string>{"\x1a"});
}

TEST_F(ZqpmRun, EmptyVendorFileAbandonsTheRun) {
  pricetax_test::write_vendors(st, {});
  cb.print_to_screen = -1;
  // The one key, a space, answers the message; no prompt is reached.
  const RunResult res = run(" ");
  EXPECT_TRUE(shown("The vendor master file is empty."));
  EXPECT_EQ(res.target, "ZQMN.EXE");
  EXPECT_EQ(res.block.return_program, "ZQPM.EXE");
  EXPECT_EQ(res.block.printer_code, 99);
}

TEST_F(ZqpmRun, EscOnTheScreenGoesToTheMenuWithTheCountrysWords) {
  cb.country_code = "B";
  cb.print_to_screen = -1;
  // Enter answers the division and Esc leaves from the prompt after it.
  const RunResult res = run("{Enter}{Esc}");
  EXPECT_EQ(res.target, "ZQMN.EXE");
  EXPECT_NE(st.trimmed_row(24).find("Returning to stock reports menu. Please wait ..."), std::string::npos);
}

}  // namespace
}  // namespace cvx
