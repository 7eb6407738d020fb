// ZQRE's printed reports as a user gets them: the prompts answered by keys, the report to the
// screen (SCREEN.REP) or to the printer port, and its lines read by column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "platform/test_names.h"
#include "platform/test_station.h"
#include "reports/zqre/figures.h"
#include "reports/zqre/test_support.h"
#include "reports/zqre/zqre.h"
#include "tools/demo_data.h"

namespace cvx {
namespace {

using zqre_test::block;

// An item with every printed field filled.
ItemRecord item(const std::string& code, const std::string& division = "01") {
  // The division defaults to "01", the one that the tests' first Enter selects, so an item made
  // for "02" is left out of the listings.
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  it.product_line = "B02";
  it.bin_location = "BIN-" + code.substr(0, 1);
  it.vendor_code = "V01";
  it.vendor_product_code = "VP-" + code;
  it.product_type = "P";
  it.unit_of_measure = "EA";
  it.list_price = 12.5;
  // The costs and quantities go in pairs: 10 at 4 and 5 at 5 make 15 in stock worth 65.00, an
  // average cost of 4.33. Against the list price of 12.50 that is the 65.3% of the valuation line,
  // so changing one figure here moves the expected text of several reports.
  it.cost_1 = 4;
  it.cost_2 = 5;
  it.qty_1 = 10;
  it.qty_2 = 5;
  it.qty_committed = 3;
  it.price_1 = 11;
  it.qty_break_1 = 10;
  it.order_quantity = 20;
  it.lead_time_days = 7;
  return it;
}

// An additional INDEX entry without an item of its own. It adds nothing to INVENTOR or its item
// count, so pointing it at record 2 gives the first item a second code.
struct Extra {
  std::string code, division;
  int record;  // INVENTOR record the entry points at
};

// One year's figures of an item: units, sales and cost per month 1..12.
struct Sales {
  int item;  // index into the item list
  int year;  // 0 last, 1 current, 2 next
  // Index 0 is month 1, and the months a test does not set stay zero.
  std::array<double, 12> units{}, sales{}, cost{};
};

// Keys typed ahead are not read by the print loop's check for Esc while quiet is set, so that a
// question asked during the printing gets them.
struct QuietKeyboard : Keyboard {
  explicit QuietKeyboard(ScriptedKeyboard& k) : keys(k) {}
  std::string read_key() override { return keys.read_key(); }
  std::optional<std::string> poll_key() override {
    // Runs before quiet is looked at, so a test can watch the print loop whether or not typed keys
    // are being held back from it.
    if (on_poll) on_poll();
    return quiet ? std::nullopt : keys.poll_key();
  }
  void bell() override { keys.bell(); }
  ScriptedKeyboard& keys;
  bool quiet = false;
  std::function<void()> on_poll;  // sees the screen where the print loop looks for Esc
};
struct ReportStation : TestStation {
  // The station reads its keys through the wrapper, which passes them on from the scripted
  // keyboard of the base class. That keyboard exists before the wrapper is made, so the reference
  // it keeps is valid.
  ReportStation() { keys_ = &quiet_keys; }
  QuietKeyboard quiet_keys{keyboard};
};

struct Reports : ::testing::Test {
  ReportStation st;
  ContextBlock cb = block(1, 1);

  void SetUp() override {
    cb.company_name = "Acme Supplies";
    zqre_test::write_sysparam(st, {"01", "02"});
    // The order matters: B02 is entry 1 and A01 entry 2. Reports in product-line order therefore
    // print B02 before A01, against the alphabet, and the tests tell list order from code order by
    // this.
    zqre_test::write_product_lines(st, {{"B02", "Bolts"}, {"A01", "Abrasives"}});
  }

  // INVENTOR in the order given (item i is record i + 2); INDEX sorted on code and division with
  // the extra entries (aliases, stale keys) among them; INSALE90/91 with the figures.
  void write(std::vector<ItemRecord> items, const std::vector<Extra>& extra = {}, const std::vector<Sales>& sales = {}) {
    // One buffer and one record count for each year, indexed by Sales::year. A year's records are
    // gathered here first because the header in front of them needs their final count.
    std::array<std::string, 3> files;
    std::array<int, 3> counts{};
    for (const Sales& s : sales) {
      files[static_cast<size_t>(s.year)] +=
          encode(zqre_test::sales_record(items[static_cast<size_t>(s.item)], s.units, s.sales, s.cost));
      // The header takes record 1, so the first sales record of a year is record 2: the count goes
      // from 0 to 1, and one more is added.
      const int16_t rec = static_cast<int16_t>(++counts[static_cast<size_t>(s.year)] + 1);
      // The item has to learn its sales record number before the items are encoded further down,
      // or INVENTOR would not lead to the figures. Items were taken by value, so the caller's list
      // stays as it was. With two entries for one item and year the later number stands.
      ItemRecord& it = items[static_cast<size_t>(s.item)];
      (s.year == 0 ? it.sales_rec_year1 : s.year == 1 ? it.sales_rec_year2 : it.sales_rec_year3) = rec;
    }
    for (int y = 0; y < 3; ++y) {
      // A year without figures gets no file here, and no item's record number for that year is
      // changed.
      if (counts[static_cast<size_t>(y)] == 0) continue;
      SalesHeader h;
      h.record_count = static_cast<int16_t>(counts[static_cast<size_t>(y)]);
      h.rest = std::string(398, ' ');
      write_host_file(st.data_file("INSALE" + std::to_string(90 + y) + ".RND"), encode(h) + files[static_cast<size_t>(y)]);
    }
    InventoryHeader h = new_inventory_header("01", "910101");
    // Counts the items themselves; the extra index entries are not part of it.
    h.item_count = static_cast<int16_t>(items.size());
    // Taken from the fixture at the time of writing, so a test that wants aliases sets alias_on
    // before it calls write.
    h.vendor_code_alias_on = alias_on ? "Y" : "N";
    std::string inv = encode(h);
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < items.size(); ++i) {
      inv += encode(items[i]);
      // Record 1 is the header, hence i + 2: the first item is record 2, the number that the extra
      // entries in the tests use for it.
      entries.push_back({items[i].product_code, items[i].division, static_cast<int16_t>(i + 2)});
    }
    // The extra entries go in before the sort, so they land among the items by code and division
    // and the report meets them in the middle of its pass.
    for (const Extra& e : extra) entries.push_back({e.code, e.division, static_cast<int16_t>(e.record)});
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    write_host_file(st.data_file("INDEX.RND"), zqre_test::sorted_index_bytes(entries));
  }
  // Goes into the INVENTOR header as Y or N; setting it after write has no effect on the files.
  bool alias_on = false;

  // Runs report n with the keys up to and with "Are the above correct"; the report goes to the
  // screen. Returns SCREEN.REP's lines.
  std::vector<std::string> run(int report, const std::string& keys, const std::string& after = "") {
    // Reports are numbered as level and item together: 13 becomes level 2, item 3, while 6 stays
    // on level 1 as item 6.
    cb.menu_level = static_cast<int16_t>(report > 10 ? 2 : 1);
    cb.menu_item = static_cast<int16_t>(report % 10);
    // Y confirms the answers, and {F9}O then takes the place of the space bar that print types,
    // which sends the report to the screen file. Keys in after are left for what the report asks
    // or looks for later.
    st.type(keys + "Y{F9}O" + after);
    last = zqre_test::run_zqre_on(cb, st);
    return lines(read_host_file(st.station_file("SCREEN.REP")));
  }
  // The same to the printer port (the ready message answered with the space bar).
  std::vector<std::string> print(int report, const std::string& keys, const std::string& after = "") {
    cb.menu_level = static_cast<int16_t>(report > 10 ? 2 : 1);
    cb.menu_item = static_cast<int16_t>(report % 10);
    st.type(keys + "Y " + after);
    last = zqre_test::run_zqre_on(cb, st);
    std::string out;
    // The bytes of the captured ports are joined, so the tests do not depend on which port the
    // report chose.
    for (const auto& [port, bytes] : st.captured_printers.output) out += bytes;
    return lines(out);
  }
  // Splits at CR LF and keeps empty lines, since the heading tests count them. A last line without
  // CR LF is kept too, while a CR LF at the very end adds no empty line: "a", CR LF, CR LF, "b"
  // gives "a", "" and "b". Other control bytes stay in the line they stand in.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    size_t from = 0;
    while (from < text.size()) {
      size_t at = text.find("\r\n", from);
      if (at == std::string::npos) at = text.size();
      v.push_back(text.substr(from, at - from));
      from = at + 2;
    }
    return v;
  }
  // The outcome of the latest run, kept for tests that look at how the program ended and not just
  // at what it printed.
  zqre_test::ReportRun last;
};

bool shown_somewhere(const TestStation& st, const std::string& text) {
  // Looks through the recorded screens and not just the last one, so a message that was
  // overwritten later is still found. A text that runs over two rows is not.
  for (const RecordingScreen::Shown& s : st.screen_mem.shown())
    for (int row = 1; row <= 25; ++row)
      if (s.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

// The text at a column of the line (1-based), as long as the expected text.
std::string at(const std::string& line, int column, size_t width) {
  // Padding to 200 lets a short line be read at a column past its end: the result is blanks
  // instead of an exception from substr. Tests for blank columns rely on this as well.
  const std::string padded = PadRight(line, 200);
  return padded.substr(static_cast<size_t>(column - 1), width);
}

// The lines that begin with a product code (detail lines).
std::vector<std::string> detail(const std::vector<std::string>& lines, const std::string& code) {
  // The code is padded to its 12 columns before comparing, so "A-1" does not also pick up the line
  // of "A-10". A search backwards from position 0 can match at the line's start alone.
  std::vector<std::string> v;
  for (const std::string& l : lines)
    if (l.rfind(PadRight(code, 12), 0) == 0) v.push_back(l);
  return v;
}

bool has_line(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The first line holding the text; a failure when there is none.
std::string line_with(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return l;
  // The failure is recorded but the test goes on. The empty string that follows is harmless to at,
  // which pads it, so the later checks fail by comparison and do not throw.
  ADD_FAILURE() << "no line with " << part;
  return "";
}

int count_lines(const std::vector<std::string>& lines, const std::string& part) {
  // Counts lines and not occurrences: a line holding the text twice counts once.
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

std::vector<std::string> codes_in_order(const std::vector<std::string>& lines) {
  std::vector<std::string> v;
  // A detail line is known by the "ITEM " that item() puts at the start of each description, in
  // column 14 after the 12 columns of code and a blank. Headings and totals fall out by this, and
  // so would items with other descriptions. The length test keeps substr within the line.
  for (const std::string& l : lines)
    if (l.size() > 14 && l.substr(13, 5) == "ITEM ") v.push_back(l.substr(0, l.find(' ')));
  return v;
}

// Enters through the seven common prompts (division 01, all lines, vendors, codes and types),
// then the sort letter ("" for code order).
std::string common(const std::string& sort = "") { return "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" + (sort.empty() ? std::string("{Enter}") : sort); }

// ---- The detail lines ----

struct LineCase {
  const char* name;
  int report;
  // Typed straight after the common prompts; run adds the confirming Y itself.
  const char* keys;     // after the common prompts
  bool first_on_page;   // the line of A-1, the first of its page; else that of A-2
  int column;
  // Its length also sets how many columns are compared, so leading blanks in it check the
  // alignment of the figure.
  const char* text;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
class DetailLine : public Reports, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DetailLine, ShowsTheColumnAsLaidOut) {
  const LineCase& c = GetParam();
  // The second item differs in three ways that change the print. Its unit is KG and its stock is
  // 2.5 + 5, shown as 7.50 with decimals. Its prices are per 100, so the value is (2.5 x 4 + 5 x
  // 5) / 100 = 0.35, while the average cost of 35 / 7.5 = 4.67 is not divided.
  ItemRecord a = item("A-1"), b = item("A-2");
  b.unit_of_measure = "KG";
  b.qty_1 = 2.5f;
  b.per_quantity = 100;
  // Month 3 is the current month: the margin line shows 60 - 45 = 15, or 25.0%, for it and 100 -
  // 65 = 35 for the year. The stock level leaves the current month out: month 1's 4 units over
  // periods 13 and 14 are a demand of 2.0, and (15 - 3) / 2 gives 6.0 months of supply.
  Sales s1{0, 1, {}, {}, {}};
  s1.units[0] = 4;
  s1.units[2] = 6;
  s1.sales[2] = 60;
  s1.cost[2] = 45;
  s1.sales[0] = 40;
  s1.cost[0] = 20;
  // Equal figures for both items give each half of the totals, the 50.0 in the ABC line.
  Sales s2 = s1;
  s2.item = 1;
  write({a, b}, {}, {s1, s2});
  const std::vector<std::string> out = run(c.report, common() + c.keys);
  const std::vector<std::string> l = detail(out, c.first_on_page ? "A-1" : "A-2");
  // Exactly one line is required, which also catches an item printed twice; the subscript below
  // depends on it.
  ASSERT_EQ(l.size(), 1u) << c.name;
  EXPECT_EQ(at(l[0], c.column, std::string(c.text).size()), c.text) << "[" << l[0] << "]";
}

// Report 2's fields: no break quantities, list price only. Report 4: no low-stock, no exclusion.
INSTANTIATE_TEST_SUITE_P(
    Reports, DetailLine,
    ::testing::Values(
        LineCase{"listing_description", 1, "", true, 1, "A-1          ITEM A-1"},
        LineCase{"listing_type", 1, "", true, 51, "Purchased     B02   BIN-A     V01    VP-A-1"},
        LineCase{"listing_cost_per_unit", 1, "", true, 101, "     5.00 EA"},
        LineCase{"listing_cost_per_hundred", 1, "", false, 101, "     5.00/100"},
        LineCase{"listing_list_price", 1, "", false, 120, "    12.50 KG"},
        LineCase{"price_list_first_line_with_sign", 2, "NYNNNNNNY", true, 49, "     $12.50"},
        LineCase{"price_list_other_lines_without", 2, "NYNNNNNNY", false, 50, "     12.50"},
        LineCase{"valuation_first_line", 3, "N{Enter}", true, 50,
                 "      15        3      $5.00       $4.33         $65.00      $12.50   EA     65.3%"},
        LineCase{"valuation_other_line", 3, "N{Enter}", false, 50,
                 "    7.50     3.00       5.00        4.67           0.35       12.50   KG     62.7%"},
        LineCase{"stock_level", 4, "NN", true, 50,
                 "      15        3        0       0       20     2.0 V01    VP-A-1         7  6.0"},
        LineCase{"stock_level_weighed_unit", 4, "NN", false, 50, "    7.50     3.00     0.00    0.00    20.00"},
        LineCase{"abc_by_sales", 6, "{Enter}", true, 52,
                 "   10.00    10.000        100.00   50.0    50.0           35.00   50.0    35.0"},
        LineCase{"dollar_comparison", 11, "NN", true, 51,
                 "      60.00           0.00        0.0         100.00            0.00       0.0"},
        LineCase{"unit_comparison", 12, "NN", false, 54, "    6.00           0.00        0.0          10.00            0.00       0.0"},
        LineCase{"margin_analysis", 13, "NN", true, 50,
                 "       6      60.00      15.00      25.0      10      100.00      35.00        35.0"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Reports, ListingHidesCostsBelowLevelSix) {
  write({item("A-1")});
  // The level is text, and it is set after the files are written but before the run that reads it.
  cb.user_level = "5";
  const std::vector<std::string> out = run(1, common());
  const std::vector<std::string> l = detail(out, "A-1");
  ASSERT_EQ(l.size(), 1u);
  // The cost's columns are left blank and not closed up: the list price is still found at column
  // 120, as it is for a user who sees the costs.
  EXPECT_EQ(at(l[0], 101, 12), std::string(12, ' '));
  EXPECT_FALSE(has_line(out, "Latest Cost"));
  EXPECT_EQ(at(l[0], 120, 12), "    12.50 EA");
}

TEST_F(Reports, HeadingNamesTheSelectionAndTheColumns) {
  write({item("A-1")});
  const std::vector<std::string> out = run(1, common());
  // Stops the test before the subscripts below could run past a report that came out too short.
  ASSERT_GT(out.size(), 9u);
  EXPECT_EQ(out[0].substr(0, 13), "Acme Supplies");
  EXPECT_EQ(at(out[0], 125, 8), "Page   1");
  EXPECT_EQ(out[1].substr(0, 13), "Division : 01");
  EXPECT_EQ(at(out[1], 121, 12), "Vendor : All");
  EXPECT_EQ(out[2].substr(0, 17), "Product Line: All");
  EXPECT_EQ(out[3].substr(0, 17), "Product Type: All");
  EXPECT_EQ(out[4], "");
  EXPECT_EQ(at(out[5], 81, 11), "V e n d o r");
  EXPECT_EQ(at(out[5], 102, 11), "Latest Cost");
  EXPECT_EQ(at(out[6], 88, 10), "Prod. Code");
  EXPECT_EQ(out[7], std::string(132, '-'));
}

TEST(HeadingLayouts, PiecesGoWhereTheirColumnsSay) {
  // A layout alternates between a column number and the text that starts there, parted by single
  // backslashes (doubled here for C++). With "ab" at 3 and "cd" at 7, columns 1, 2, 5 and 6 are
  // filled with blanks.
  EXPECT_EQ(zqre::ExpandHeadingLayout("\\3\\ab\\7\\cd\\").substr(0, 8), "  ab  cd");
  EXPECT_EQ(zqre::ExpandHeadingLayout("5\\1\\x\\").substr(0, 2), "x ");  // the part before "\" is lost
  // From column 130 just three places remain in a line of 132, so "abc" is kept and "def" is cut
  // off.
  const std::string cut = zqre::ExpandHeadingLayout("\\130\\abcdef\\");
  EXPECT_EQ(cut.size(), 132u);
  EXPECT_EQ(cut.substr(129), "abc");
}

TEST_F(Reports, PriceListBreakHeadingsEndAtTheLastColumn) {
  write({item("A-1")});
  // Break quantities, list price and the four breaks: 132 wide.
  const std::vector<std::string> out = run(2, common() + "YYYYYYNNY");
  ASSERT_GT(out.size(), 6u);
  EXPECT_EQ(at(out[5], 56, 4), "List");
  EXPECT_EQ(at(out[6], 55, 5), "Price");
  // The break headings repeat every 18 columns, the width of one price with its quantity. The
  // dashes begin at 61, one column after the field below them.
  for (int c : {61, 79, 97, 115}) EXPECT_EQ(at(out[5], c, 5), "---- ") << c;
  // The last piece ends at column 131, as the layout's pieces give it.
  EXPECT_EQ(out[5].substr(114), "---- Break 4 ---- ");
  EXPECT_EQ(out[5].size(), 132u);
  const std::vector<std::string> l = detail(out, "A-1");
  ASSERT_EQ(l.size(), 1u);
  // The first break's price of 11.00 and its quantity 10 fill columns 60 to 77, one full step of
  // 18; the dollar sign appears because this is the first line of the page.
  EXPECT_EQ(at(l[0], 60, 18), "    $11.00      10");
}

// ---- Product-line order ----

TEST_F(Reports, ProductLinesPrintInListOrderWithTheirGroupHeadings) {
  // One item for each way a product line can be met: two that are in the list, a blank one, one
  // that is unknown and one that begins with an entry number. The codes run A to E while the
  // expected order does not, so a report in code order would fail.
  ItemRecord a = item("A-1"), b = item("B-1"), c = item("C-1"), d = item("D-1"), e = item("E-1");
  a.product_line = "A01";
  b.product_line = "B02";
  c.product_line = "   ";
  d.product_line = "XYZ";
  e.product_line = "2XY";  // taken as entry 2 of the list (A01)
  write({a, b, c, d, e});
  const std::vector<std::string> out = run(1, common("L"));
  // A blank line's key field sorts before "001"; a code not in the list after the entries.
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"C-1", "B-1", "A-1", "E-1", "D-1"}));
  EXPECT_TRUE(has_line(out, "Product Line: B02"));
  // The names are printed with a blank after each letter, so the tests have to search for the
  // spread form.
  EXPECT_TRUE(has_line(out, "B o l t s"));
  EXPECT_TRUE(has_line(out, "N o   p r o d u c t   l i n e"));
  EXPECT_TRUE(has_line(out, "P r o d u c t   l i n e   n o t   o n   f i l e"));
  EXPECT_EQ(count_lines(out, "Product Line: A01"), 1);  // 2XY is under A01's heading
}

TEST_F(Reports, GroupFilterWithAPatternKeepsTheMatchingLines) {
  ItemRecord a = item("A-1"), b = item("B-1"), c = item("C-1");
  a.product_line = "A01";
  b.product_line = "B02";
  c.product_line = "A07";
  write({a, b, c});
  // The pattern answers the second prompt, product lines, and takes the place of one of the six
  // Enters of common. It is compared with the item's own line, so A07 is kept and gets a heading
  // though it is not in the product-line list.
  const std::vector<std::string> out = run(1, "{Enter}A??{Enter}{Enter}{Enter}{Enter}{Enter}L");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"A-1", "C-1"}));
  EXPECT_TRUE(has_line(out, "Product Line: A01"));
  EXPECT_TRUE(has_line(out, "Product Line: A07"));
  EXPECT_FALSE(has_line(out, "Product Line: B02"));
}

TEST_F(Reports, PageBreakInAGroupRepeatsItsHeadingContinued) {
  std::vector<ItemRecord> items;
  for (int i = 0; i < 30; ++i) items.push_back(item("A-" + std::to_string(100 + i)));
  write(items);
  // Thirty lines a page with a heading on each cannot hold 30 items, so the group is bound to
  // break over pages.
  cb.page_length = 30;
  const std::vector<std::string> out = print(1, common("L"));
  // Three pages: the group heading on the first, heading line 3 and the continued line on the others.
  EXPECT_EQ(count_lines(out, "Product Line: B02"), 5);
  EXPECT_TRUE(has_line(out, "C o n t ' d"));
  // Checks that no item is lost or printed twice where a page ends.
  EXPECT_EQ(codes_in_order(out).size(), 30u);
  // The continued line follows the heading's dashes and an empty line.
  for (size_t i = 0; i + 2 < out.size(); ++i)
    if (out[i + 2].find("C o n t ' d") != std::string::npos) {
      // The dashes are two lines above the continued line; the line between them is not compared
      // here.
      EXPECT_EQ(out[i], std::string(132, '-'));
    }
}

TEST_F(Reports, ProgressShowsTheSortThenEachCodeAndItsLine) {
  ItemRecord a = item("A-1"), b = item("B-1");
  a.product_line = "A01";
  write({a, b});
  std::vector<std::string> rows;
  // Takes a copy of row 20 at each look for Esc, since the row is rewritten from item to item and
  // the final screen would show just the last state.
  st.quiet_keys.on_poll = [&] { rows.push_back(st.row(20)); };
  run(1, common("L"));
  // Set by the first recorded screen that has the message at its place and left set after that,
  // because the other screens show something else.
  bool sorting = false;
  for (const RecordingScreen::Shown& s : st.screen_mem.shown())
    sorting |= PadRight(s.row_text(24), 80).substr(28, 25) == "Sorting. Please wait ... ";
  EXPECT_TRUE(sorting) << "centred on a cleared row";
  // (80 - 62) / 2 = 9: the text from column 9, the code at column 34, the line at 67. B-1 of line
  // B02 prints first: before it the row shows its line, before A-1 its code (and A01, the group
  // change coming first).
  bool line = false, code = false;
  for (const std::string& row : rows) {
    if (row.substr(8, 25) != "Printing inventory item [") continue;
    // Columns are one more than the index: 67 is index 66 and 34 is index 33. The two states come
    // from different looks, so each is collected in its own flag.
    line |= row.substr(66, 3) == "B02";
    code |= row.substr(33, 12) == "B-1         " && row.substr(66, 3) == "A01";
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(code);
}

// ---- Valuation totals ----

TEST_F(Reports, ValuationTotalsByGroupAndOfAllInventory) {
  // Four items for four fates: A-1 and B-1 are listed under different lines, C-1 is left out by
  // its division and D-1 by its type. Each value comes from one cost layer, so a wrong total shows
  // which item was added or missed.
  ItemRecord a = item("A-1"), b = item("B-1"), other = item("C-1", "02"), service = item("D-1");
  a.product_line = "A01";
  a.qty_2 = 0;  // 10 x 4 = 40
  b.qty_1 = 0;  // 5 x 5 = 25
  other.qty_2 = 0;  // 40, another division: in the total of all inventory only
  service.product_type = "S";
  service.qty_1 = 1;
  service.qty_2 = 0;  // 4, a service item: never listed, but in stock
  alias_on = true;
  // The alias entry and a stale entry point at A-1: it counts once.
  write({a, b, other, service}, {{"VP-ALIAS", "01", 2}, {"A-0", "01", 2}});
  const std::vector<std::string> out = run(3, common("L") + "Y{Enter}");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"B-1", "A-1"}));
  EXPECT_TRUE(has_line(out, "Total Value (for B02 & All Types including committed inventory)"));
  EXPECT_TRUE(has_line(out, "Total Value (for A01 & All Types including committed inventory)"));
  EXPECT_EQ(at(line_with(out, "Total Value (for B02"), 91, 14), "        $25.00");
  EXPECT_EQ(at(line_with(out, "Total Value (for A01"), 91, 14), "        $40.00");
  const std::string grand = line_with(out, "Grand Total Value (for All Products & All Types");
  EXPECT_EQ(grand.find("Grand"), 5u);
  // 25.00 + 40.00, the listed items of both groups.
  EXPECT_EQ(at(grand, 91, 14), "        $65.00");
  const std::string all = line_with(out, "Total Value for all inventory in stock");
  EXPECT_EQ(all.find("Total"), 13u);
  // 40 + 25 + 40 + 4: the two listed items, then the one of division 02 and the service item.
  EXPECT_EQ(at(all, 90, 15), "        $109.00");
}

TEST_F(Reports, ValuationWithoutItemsPrintsOneSubtotalOfNothing) {
  write({item("A-1")});
  // NOBODY answers the third prompt, the vendors, and matches no item, so the report has totals
  // without a detail line. The final N and Enter are the valuation's own answers.
  const std::vector<std::string> out = run(3, "{Enter}{Enter}NOBODY{Enter}{Enter}{Enter}{Enter}L" "N{Enter}");
  int subtotals = 0;
  // The position tells the two totals apart. In the grand total "Grand" starts at index 5, so its
  // "Total Value" is at 11 and the comparison with 13 does not count it.
  for (const std::string& l : out) subtotals += l.find("Total Value (for All Products & All Types including") == 13;
  EXPECT_EQ(subtotals, 1);
  EXPECT_EQ(count_lines(out, "Grand Total Value"), 1);
  for (const std::string& l : out)
    if (l.find("Total Value") != std::string::npos) {
      // Holds for the subtotal and the grand total alike: with nothing selected both show a zero
      // amount in the same columns and neither is left blank.
      EXPECT_EQ(at(l, 91, 14), "         $0.00") << l;
    }
}

// ---- Stock levels ----

struct FlagCase {
  float available, on_order, minimum, back_ordered;
  // The expected text without trailing blanks; the test pads it to the three flag columns.
  const char* flags;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.flags; }
class StockFlags : public Reports, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StockFlags, MarkLowAndOutOfStockAndBackOrders) {
  const FlagCase& c = GetParam();
  ItemRecord a = item("A-1");
  // With the second quantity and the committed quantity at zero, qty_1 alone is what is available.
  a.qty_1 = c.available;
  a.qty_2 = 0;
  a.qty_committed = 0;
  a.qty_on_order = c.on_order;
  a.minimum_stock = c.minimum;
  a.qty_back_ordered = c.back_ordered;
  write({a});
  const std::vector<std::string> out = run(4, common() + "NN");
  const std::vector<std::string> l = detail(out, "A-1");
  ASSERT_EQ(l.size(), 1u);
  // The flags stand in columns 130 to 132. The line is padded first because it ends earlier when
  // there is no flag.
  EXPECT_EQ(PadRight(l[0], 132).substr(129), PadRight(c.flags, 3));
}

// Nothing available gives "<<", even with 50 on order in the last case, and back orders add "*".
// Below the minimum, what is on order counts: 5 against 10 is "<", but 5 + 10 on order is enough
// and leaves the flags empty. GoogleTest needs unique names of letters, digits and underscores,
// which the flags themselves are not.
INSTANTIATE_TEST_SUITE_P(Flags, StockFlags,
                         ::testing::Values(FlagCase{0, 0, 0, 2, "<<*"}, FlagCase{5, 0, 10, 0, "<"},
                                           FlagCase{5, 10, 10, 0, ""}, FlagCase{-1, 50, 0, 0, "<<"}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.flags); });

TEST_F(Reports, StockLevelOptionsAndNotes) {
  // A-1 has 12 available against a minimum of 100. B-1 is below its minimum as well but has no
  // stock, so it is the second Y that removes it. C-1 has no minimum set here and is dropped by
  // the first Y.
  ItemRecord low = item("A-1"), empty = item("B-1"), full = item("C-1");
  low.minimum_stock = 100;
  empty.qty_1 = 0;
  empty.qty_2 = 0;
  empty.qty_committed = 0;
  empty.minimum_stock = 5;
  write({low, empty, full});
  std::vector<std::string> out = run(4, common() + "YY");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"A-1"}));
  EXPECT_TRUE(has_line(out, "( L o w   S t o c k   L e v e l   O n l y )"));
  EXPECT_TRUE(has_line(out, "Note: -  '<' Below minimum"));
  EXPECT_TRUE(has_line(out, "      -  Average Monthly Demand calculated over past 12 months"));
  // The heading takes ten lines with the subtitle: the first item on line 11.
  ASSERT_GT(out.size(), 10u);
  EXPECT_EQ(out[10].substr(0, 3), "A-1");
}

// Calls the calculation directly with sums made by hand, so that limits can be reached which are
// awkward to produce through files.
TEST(StockLevelFigures, DemandFromTheFirstPeriodWithUnitsAndSupplyClamped) {
  ItemRecord it = item("A-1");
  zqre::SalesSums s;
  s.ytd_units = 30;
  // Units begin in period 12 and the current period is 15, so periods 12, 13 and 14 count: 30 / 3
  // = 10 a month, not 30 / 12.
  s.first_period = 12;
  const zqre::StockLevel lv = zqre::StockLevelOf(it, s, 15);
  EXPECT_FLOAT_EQ(lv.demand, 10);  // over 3 periods
  EXPECT_FLOAT_EQ(lv.months_of_supply, 1.2f);  // (5 - 3 - 0 + 10 + 0) / 10
  // 0.3 over three periods is 0.1 a month, and 12 / 0.1 would be 120 months; the result is held at
  // 99.9.
  s.ytd_units = 0.3;
  EXPECT_FLOAT_EQ(zqre::StockLevelOf(it, s, 15).months_of_supply, 99.9f);
  // 12 - 100 is below zero, and the supply is then given as 0 and not as a negative number of
  // months.
  it.qty_back_ordered = 100;
  EXPECT_FLOAT_EQ(zqre::StockLevelOf(it, s, 15).months_of_supply, 0);
  // First period 0 stands for no units found. The demand is then 0, whatever the year's sum says.
  s.first_period = 0;
  EXPECT_FLOAT_EQ(zqre::StockLevelOf(it, s, 15).demand, 0);
  // The range is the twelve periods before the current one, cut at period 1: period 15 gives 3 to
  // 14, while period 5 has just 1 to 4.
  EXPECT_EQ(zqre::StockLevelRange(5).first, 1);
  EXPECT_EQ(zqre::StockLevelRange(5).last, 4);
  EXPECT_EQ(zqre::StockLevelRange(15).first, 3);
}

struct DemandFixture : Reports {
  // Year 90 and 91 records of one item; period 15 is month 3 of 91.
  float minimum(int16_t lead, std::array<int16_t, 3> records) {
    cvx::Run r(cb, st, "ZQRE");
    // The records are the item's INSALE record numbers for the years 90, 91 and 92, in the order
    // of the two-digit years in the last argument; 0 means no record for that year.
    return zqre::DemandMinimum(r, lead, 15, records, "909192");
  }
};

TEST_F(DemandFixture, DemandMinimumByLeadTimeAndWithoutAYearsRecord) {
  // Periods 3..14: 10 units a month; periods 12..14 (months 12 of 90, 1 and 2 of 91) 50 in all.
  Sales last{0, 0, {}, {}, {}}, now{0, 1, {}, {}, {}};
  // Months 10 and 11 are left without units on purpose: they still count as periods, so the 120
  // units are divided by 12 and not by the ten months that sold.
  for (int m = 3; m <= 9; ++m) last.units[static_cast<size_t>(m - 1)] = 10;
  last.units[11] = 20;
  now.units[0] = 15;
  now.units[1] = 15;
  write({item("A-1")}, {}, {last, now});
  // 120 over 12 periods, 50 over 3: with 14 days a = 20.4, b = 33.5.
  EXPECT_FLOAT_EQ(minimum(14, {2, 2, 0}), 33.5f);
  // With 10 days: a = 12, b = 20.
  EXPECT_FLOAT_EQ(minimum(10, {2, 2, 0}), 20.0f);
  // No record this year: only last year's periods count (not the record read before): 90 units,
  // 20 of them in the last three periods; a = 15.3, b = 13.4.
  EXPECT_FLOAT_EQ(minimum(14, {2, 0, 0}), 15.3f);
}

TEST_F(Reports, StockLevelTakesTheDemandMinimumForItsCompany) {
  Sales now{0, 1, {}, {}, {}};
  now.units[0] = 100;
  now.units[1] = 100;
  ItemRecord a = item("A-1");
  // A minimum of 1 would leave 12 available without a flag, so the "<" checked at the end can come
  // just from the computed minimum of 80.
  a.minimum_stock = 1;
  write({a}, {}, {now});
  // The name picks the calculation, so the same item under the fixture's usual company would keep
  // its own minimum. It is given with trailing blanks.
  cb.company_name = "BRAMBLE FASTENER DEPOT LIMITED   ";
  const std::vector<std::string> out = run(4, common() + "NN");
  const std::vector<std::string> l = detail(out, "A-1");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(at(l[0], 77, 7), "     80");  // 200 x 0.4
  EXPECT_EQ(PadRight(l[0], 132).substr(129, 1), "<");
}

// ---- ABC stratification ----

// One unit sold in month 1 of this year by each item, at (sales, cost).
std::vector<Sales> first_month_sales(const std::vector<std::pair<double, double>>& figures) {
  std::vector<Sales> v;
  // The place in the list is the item's index, so the figures must be in the same order as the
  // items passed to write.
  for (size_t i = 0; i < figures.size(); ++i) {
    Sales f{static_cast<int>(i), 1, {}, {}, {}};
    f.units[0] = 1;
    f.sales[0] = figures[i].first;
    f.cost[0] = figures[i].second;
    v.push_back(f);
  }
  return v;
}

struct KeyCase {
  double x;
  const char* key;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.x; }
class DescendingKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DescendingKey, GivesTheKeyAndItsValueBack) {
  EXPECT_EQ(zqre::DescendingSortKey(GetParam().x, 5), GetParam().key);
  // The sign does not come back. A minus is written as J, the letter of the digit 0, so the key of
  // -5 reads as 05 and gives 5.
  EXPECT_DOUBLE_EQ(zqre::SortKeyValue(GetParam().key), std::fabs(GetParam().x));
}

INSTANTIATE_TEST_SUITE_P(Values, DescendingKey,
                         ::testing::Values(KeyCase{50, "KKKKKEJ.JJJJJ"}, KeyCase{30, "KKKKKGJ.JJJJJ"},
                                           KeyCase{5, "KKKKKKE.JJJJJ"}, KeyCase{0.5, "KKKKKKK.EJJJJ"},
                                           KeyCase{0, "KKKKKKJ.JJJJJ"}, KeyCase{-5, "KKKKKJE.JJJJJ"},
                                           KeyCase{1234.56789, "KKKIHGF.EDCBA"}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.x); });

TEST(DescendingKeyOrder, LargerFirstBetweenZeroAndOneAfterZeroAndTooLargeUnordered) {
  std::vector<std::string> keys;
  // 0.5 is keyed without a zero before the point, so a blank's K stands where 0 has its J, and K
  // sorts after J.
  for (double x : {0.5, 9.5, 0.0, 5.0, 50.0, 30.0, -5.0}) keys.push_back(zqre::DescendingSortKey(x, 5));
  std::sort(keys.begin(), keys.end());
  std::vector<double> back;
  for (const std::string& k : keys) back.push_back(zqre::SortKeyValue(k));
  // -5 sorts after 50 and before 9.5 and comes back as 5; 0.5 sorts after 0.
  EXPECT_EQ(back, (std::vector<double>{50, 30, 5, 9.5, 5, 0, 0.5}));
  EXPECT_EQ(zqre::DescendingSortKey(12345678, 5), "HGFEDCB.JJJJJ");  // the leading 1 is lost
  // Numbers of eight digits keep their last seven, so both of these become seven zeros and cannot
  // be told apart. Ordering holds for amounts below ten million.
  EXPECT_EQ(zqre::DescendingSortKey(10000000, 5), zqre::DescendingSortKey(20000000, 5));
  EXPECT_LT(zqre::DescendingSortKey(9000000, 5), zqre::DescendingSortKey(10000000, 5));
}

TEST_F(Reports, AbcPerCentsAndAccumulatedPerCentsForBothRankings) {
  std::vector<ItemRecord> items = {item("A-1"), item("B-1"), item("C-1")};
  // The totals are 100 of sales and 30 of margin, so the sales per cents equal the sales
  // themselves: 50, then 50 + 30 = 80, then 100.
  write(items, {}, first_month_sales({{30, 10}, {50, 45}, {20, 15}}));  // margins 20, 5, 5
  std::vector<std::string> out = run(6, common() + "S");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"B-1", "A-1", "C-1"}));
  const char* const pct[3] = {" 50.0", " 30.0", " 20.0"};
  const char* const accum[3] = {" 50.0", " 80.0", "100.0"};
  const std::vector<std::string> order = {"B-1", "A-1", "C-1"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string l = detail(out, order[i]).at(0);
    EXPECT_EQ(at(l, 86, 5), pct[i]) << l;
    EXPECT_EQ(at(l, 94, 5), accum[i]) << l;
  }
  const std::string total = line_with(out, "T o t a l :");
  EXPECT_EQ(total.find("T o t a l :"), 33u);
  EXPECT_EQ(at(total, 72, 12), "      100.00");
  EXPECT_EQ(at(total, 103, 12), "       30.00");
  // The margin of the whole report on its sales, 30 of 100.
  EXPECT_EQ(at(total, 125, 5), " 30.0");

  out = run(6, common() + "M");
  // Just the first place is checked, because B-1 and C-1 have the same margin of 5.
  EXPECT_EQ(codes_in_order(out)[0], "A-1");  // margin 20 first
  const std::string first = detail(out, "A-1").at(0);
  EXPECT_EQ(at(first, 93, 12), "       20.00");
  EXPECT_EQ(at(first, 107, 5), " 66.7");  // 20 of 30
  EXPECT_EQ(at(first, 124, 5), " 66.7");
}

TEST_F(Reports, AbcGroupTotalsKeepTheSignOfANegativeMargin) {
  ItemRecord a = item("A-1"), b = item("B-1"), c = item("C-1");
  a.product_line = "A01";
  b.product_line = "A01";
  c.product_line = "B02";
  // Group A01 sells 150 at a cost of 210, a margin of -60. A-1's share is negative over negative
  // and prints as a positive 83.3.
  write({a, b, c}, {}, first_month_sales({{100, 150}, {50, 60}, {40, 10}}));  // A01 margins -50, -10
  const std::vector<std::string> out = run(6, common("L") + "S");
  const std::string la = detail(out, "A-1").at(0);
  EXPECT_EQ(at(la, 86, 5), " 66.7");   // 100 of the group's 150
  EXPECT_EQ(at(la, 117, 5), " 83.3");  // -50 of -60
  int totals = 0;
  for (const std::string& l : out) {
    // Takes the group totals by the column where the spread word starts and leaves out the grand
    // total, whose text contains the same words.
    if (l.find("T o t a l :") != 33 || l.find("G r a n d") != std::string::npos) continue;
    // The first total met belongs to B02, the first entry of the product-line list, with its one
    // sale of 40; the second is A01's.
    if (++totals == 1) {
      EXPECT_EQ(at(l, 72, 12), "       40.00") << "B02 comes first";
    } else {
      EXPECT_EQ(at(l, 72, 12), "      150.00");
      EXPECT_EQ(at(l, 103, 12), "      -60.00");
    }
  }
  EXPECT_EQ(totals, 2);
  EXPECT_TRUE(has_line(out, "G r a n d  T o t a l :"));
}

// ---- Sales comparisons and analysis ----

TEST_F(Reports, ComparisonInTheFirstFiscalYearHasNoLastYear) {
  // The figures go into year 0, INSALE90. With period 5 and a date in May 1990 that file is the
  // current year, so the 80.00 belongs in this month's column and last year's stays at zero.
  Sales last{0, 0, {}, {}, {}};
  last.units[4] = 8;
  last.sales[4] = 80;
  write({item("A-1")}, {}, {last});
  cb.fiscal_period = 5;
  cb.accounting_date = "900515";
  const std::vector<std::string> out = run(11, common() + "YY");
  const std::vector<std::string> l = detail(out, "A-1");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(at(l[0], 51, 11), "      80.00");
  EXPECT_EQ(at(l[0], 66, 11), "       0.00");
  EXPECT_TRUE(has_line(out, "-----     May      -----"));
}

TEST_F(Reports, ComparisonTotalsDivideByThisYear) {
  Sales last{0, 0, {}, {}, {}}, now{0, 1, {}, {}, {}};
  last.units[2] = 5;
  last.sales[2] = 50;
  now.units[2] = 4;
  now.sales[2] = 100;
  write({item("A-1")}, {}, {last, now});
  // With a single item the line and the total work on the same two sums, so their per cents differ
  // by the divisor alone: last year's 50 for the line, this year's 100 for the total.
  const std::vector<std::string> out = run(11, common() + "NN");
  const std::string l = detail(out, "A-1").at(0);
  EXPECT_EQ(at(l, 82, 6), " 100.0");  // (100 - 50) / 50
  int totals = 0;
  for (const std::string& t : out) {
    if (t.find("T o t a l :") != 33) continue;
    ++totals;
    EXPECT_EQ(at(t, 82, 6), "  50.0");  // (100 - 50) / 100
  }
  // Without this count a report lacking a total line would pass, as the loop would have compared
  // nothing.
  EXPECT_EQ(totals, 1);
}

TEST_F(Reports, AnalysisShowsNotApplicableAndTheSalesOptionsSelect) {
  // A-1 sold in month 1 but not in the current month 3, B-1 has one unit in month 3 with no
  // amount, and C-1 has no sales at all. A per cent of zero sales prints as N.A., and A-1's year
  // gives (30 - 12) / 30 = 60.0.
  Sales a{0, 1, {}, {}, {}}, b{1, 1, {}, {}, {}};
  a.units[0] = 3;  // year to date only
  a.sales[0] = 30;
  a.cost[0] = 12;
  b.units[2] = 1;  // units this month without a sales value
  write({item("A-1"), item("B-1"), item("C-1")}, {}, {a, b});
  std::vector<std::string> out = run(13, common() + "YY");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"A-1", "B-1", "C-1"}));
  EXPECT_EQ(at(detail(out, "A-1").at(0), 84, 6), "  N.A.");
  EXPECT_EQ(at(detail(out, "A-1").at(0), 127, 6), "  60.0");
  EXPECT_EQ(at(detail(out, "B-1").at(0), 127, 6), "  N.A.");
  // The three pairs of answers are told apart by who is left: YY lists even C-1, NY keeps just the
  // item with units this month, and YN drops just the item without sales.
  out = run(13, common() + "NY");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"B-1"}));
  out = run(13, common() + "YN");
  EXPECT_EQ(codes_in_order(out), (std::vector<std::string>{"A-1", "B-1"}));
}

TEST_F(Reports, DemoDataComparesWithLastYear) {
  demo::WriteDemoData(st.data_dir());
  // Period 18 is month 6 of the second year, in step with the June date, so there is an earlier
  // year to compare with.
  cb.accounting_date = "950615";
  cb.fiscal_period = 18;
  const std::vector<std::string> out = run(11, common() + "NN");
  const std::vector<std::string> l = detail(out, "HW-1002");
  ASSERT_EQ(l.size(), 1u) << "the demo's best seller";
  EXPECT_NE(at(l[0], 51, 11), "       0.00");
  // Column 51 holds this month's sales and column 108 last year's to date. The amounts are not
  // pinned, just that both years were found.
  EXPECT_NE(at(l[0], 108, 11), "       0.00");
}

// ---- Labels ----

TEST_F(Reports, LabelsAskForTheAlignmentAndPrintTheHeldLabelsAgain) {
  write({item("A-1"), item("B-1"), item("C-1"), item("D-1")});
  cb.menu_level = 1;
  cb.menu_item = 8;
  // The alignment question comes while labels are printing. Without quiet, the print loop's look
  // for Esc would take the N, N and Y meant for that question.
  st.quiet_keys.quiet = true;
  st.type(common() + "Y " + "NNY");
  last = zqre_test::run_zqre_on(cb, st);
  std::string out;
  for (const auto& [port, bytes] : st.captured_printers.output) out += bytes;
  const std::vector<std::string> l = lines(out);
  // A-1 and B-1 are the labels held when the question is asked. They print once, then again for
  // each of the two N answers, which makes three; Y goes on to C-1 and D-1, printed once.
  EXPECT_EQ(count_lines(l, "    A-1            01"), 3);
  EXPECT_EQ(count_lines(l, "    B-1            01"), 3);
  EXPECT_EQ(count_lines(l, "    C-1            01"), 1);
  EXPECT_EQ(count_lines(l, "    ITEM D-1"), 1);
  // Three lines come before the first label line, so the code is on the fourth. The size is tested
  // in the expression so that a short output fails and does not read past the end.
  EXPECT_EQ(l.size() >= 9 ? l[3] : "", "    A-1            01");
  EXPECT_TRUE(shown_somewhere(st, "3 1/2 inch by 1 7/16 inch labels are required."));
}

TEST_F(Reports, LabelsOfTheSmallSizeHaveNoTopLines) {
  write({item("A-1")});
  // The company name selects the smaller label here; the keys are otherwise those of the larger
  // one, without answers to an alignment question.
  cb.company_name = "KORBELLANE TRADING";
  cb.menu_level = 1;
  cb.menu_item = 8;
  st.type(common() + "Y ");
  last = zqre_test::run_zqre_on(cb, st);
  std::string out;
  for (const auto& [port, bytes] : st.captured_printers.output) out += bytes;
  const std::vector<std::string> l = lines(out);
  ASSERT_GE(l.size(), 3u);
  // The code is on the very first line, where the larger label has three lines before it.
  EXPECT_EQ(l[0], "    A-1            01");
  EXPECT_EQ(l[2].rfind("    ITEM A-1 ", 0), 0u);
  EXPECT_TRUE(shown_somewhere(st, "3 1/2 inch by 1 inch labels are required."));
}

// ---- The merge sort as the report meets it ----

std::vector<std::string> work_files(const TestStation& st) {
  std::vector<std::string> v;
  // The names come in the order the directory gives them, so callers search the list and do not
  // index it. A directory that cannot be opened gives an empty list.
  if (DIR* d = opendir(st.data_dir().c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("MS", 0) == 0) v.push_back(e->d_name);
    closedir(d);
  }
  return v;
}

// Items P0000, P0001, ... with the bin of each number.
std::vector<ItemRecord> numbered_items(int n, const std::function<std::string(int)>& bin) {
  std::vector<ItemRecord> items;
  for (int i = 0; i < n; ++i) {
    char code[16];
    // Four digits with leading zeros make the order of the codes the same as the order of the
    // numbers.
    std::snprintf(code, sizeof code, "P%04d", i);
    ItemRecord it = item(code);
    it.bin_location = bin(i);
    items.push_back(it);
  }
  return items;
}

TEST_F(Reports, BinOrderOfManyItemsAndTheWorkFileGone) {
  // The bins run from B864 to B900, all of three digits, so their text order is their number
  // order. The lowest, B864, belongs to the numbers with remainder 36: 36, then 73, which are the
  // first two codes expected below.
  write(numbered_items(801, [](int i) { return i == 5 ? std::string("aisle-1") : "B" + std::to_string(900 - i % 37); }));
  const std::vector<std::string> out = run(1, common("B"));
  const std::vector<std::string> codes = codes_in_order(out);
  ASSERT_EQ(codes.size(), 801u);
  EXPECT_EQ(codes.back(), "P0005");  // the lower-case bin sorts last and prints once
  // Within a bin the codes ascend.
  EXPECT_EQ(codes[0], "P0036");
  EXPECT_EQ(codes[1], "P0073");
  EXPECT_TRUE(work_files(st).empty());
}

TEST_F(Reports, EscDuringTheMergeCancelsAndRemovesTheWorkFile) {
  write(numbered_items(450, [](int) { return std::string("BIN-P"); }));
  // With quiet left unset the waiting Esc is read by the print loop's own check, so the report
  // stops before its 450 items are out.
  const std::vector<std::string> out = run(1, common("B"), "{Esc}");
  EXPECT_TRUE(has_line(out, "- Report Printing Cancelled -"));
  EXPECT_LT(codes_in_order(out).size(), 450u);
  EXPECT_TRUE(work_files(st).empty());
  // A cancelled report still ends by handing over to the next program.
  EXPECT_EQ(last.end.target, "ZQRV.EXE");
}

// A keyboard that runs a step when the print loop first looks for Esc once the items print (the
// sort is then done and its work file open), and has no key for those looks.
struct StepAtFirstPoll : Keyboard {
  StepAtFirstPoll(ScriptedKeyboard& k, const TestStation& s) : keys(k), station(s) {}
  std::string read_key() override { return keys.read_key(); }
  std::optional<std::string> poll_key() override {
    // The step is taken out before it is called, so it runs once however often the loop looks
    // again. Waiting for the item message in row 20 leaves out looks made during the sort.
    if (step && station.row(20).find("Printing inventory item") != std::string::npos) std::exchange(step, nullptr)();
    // No key is ever reported to these looks, so the keys typed ahead remain for read_key and the
    // report is not cancelled.
    return std::nullopt;
  }
  void bell() override { keys.bell(); }
  ScriptedKeyboard& keys;
  const TestStation& station;
  std::function<void()> step;
};

struct SortingStation : TestStation {
  // Built from the station whose files the test wrote, so that both processes sort in one data
  // directory. The member gets a reference to the station still being built, which is fine as it
  // is just stored until the first poll.
  explicit SortingStation(const TestStation& data) : TestStation(data, 0) { keys_ = &at_poll; }
  StepAtFirstPoll at_poll{keyboard, *this};
};

// Two stations sort in the same second of their (fixed) clocks: the second finds the first's file
// in use, sorts in the next name, and both print every item.
TEST_F(Reports, TwoStationsSortingInTheSameSecondUseTwoFiles) {
  write(numbered_items(450, [](int i) { return "B" + std::to_string(i % 7); }));
  // Two pipes put the processes in order. The first sorts, reports that its work file is open and
  // waits; the second starts sorting after that signal and releases the first when it is done.
  // Without them one sort could be over before the other began, and the names would not collide.
  int first_sorted[2], second_done[2];
  ASSERT_EQ(pipe(first_sorted), 0);
  ASSERT_EQ(pipe(second_done), 0);
  // Runs in a child process, where a failed expectation would not reach the parent's test result,
  // so the outcome is returned as an exit code: 0 when the report is complete.
  auto report = [&](const std::function<void()>& at_merge) -> int {
    SortingStation s(st);
    ContextBlock b = cb;
    s.at_poll.step = at_merge;
    s.type(common("B") + "Y{F9}O");
    zqre_test::run_zqre_on(b, s);
    const std::vector<std::string> out = lines(read_host_file(s.station_file("SCREEN.REP")));
    std::vector<std::string> codes = codes_in_order(out);
    std::vector<std::string> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The count and the number of distinct codes must both be 450: a lost item with another
    // printed twice would satisfy the count alone.
    const bool whole = codes.size() == 450 && sorted.size() == 450 && has_line(out, std::string(132, '-'));
    return whole ? 0 : 1;
  };
  const pid_t first = fork();
  if (first == 0) {
    const int rc = report([&] {
      char c = 1;
      // Each failing step leaves with its own number, which the parent prints. _exit ends the
      // child at once, so it does not go on into the rest of the test program or run its exit
      // handlers.
      if (::write(first_sorted[1], &c, 1) != 1) _exit(7);
      if (::read(second_done[0], &c, 1) != 1) _exit(8);
    });
    _exit(rc);
  }
  const pid_t second = fork();
  if (second == 0) {
    char c = 0;
    // Blocks until the first station has its sorted file open; this has to come before the second
    // report is started.
    if (::read(first_sorted[0], &c, 1) != 1) _exit(9);
    bool both = false;
    const int rc = report([&] {
      const std::vector<std::string> f = work_files(st);
      // Exactly these two files, looked up while both reports are printing: the second name is the
      // first with its number raised by one.
      both = f.size() == 2 && std::find(f.begin(), f.end(), "MS090000.RND") != f.end() &&
             std::find(f.begin(), f.end(), "MS090001.RND") != f.end();
    });
    c = 1;
    // Sent whatever the result of the report was, because the first station is blocked until this
    // byte arrives.
    if (::write(second_done[1], &c, 1) != 1) _exit(10);
    _exit(rc == 0 && both ? 0 : 11);
  }
  int status = 0;
  // The second is awaited first, as the first station cannot finish before the second has released
  // it.
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "second station: " << WEXITSTATUS(status);
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "first station: " << WEXITSTATUS(status);
  for (int fd : {first_sorted[0], first_sorted[1], second_done[0], second_done[1]}) close(fd);
  // Checked after both have ended: each report removes its own work file, also when another
  // station's file lay beside it.
  EXPECT_TRUE(work_files(st).empty());
}

}  // namespace
}  // namespace cvx
