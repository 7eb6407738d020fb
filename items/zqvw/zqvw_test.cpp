/*
 * Drives the item display program with scripted keystrokes and compares the 80-column screen, the
 * way the program ended and the files in the data directory with fixed expectations. Before each
 * test the fixture writes a small set of files around one item. A call of run then starts the
 * whole program on the fixture's station and block, so files and block must be changed before it.
 * Screen tests let the script run out while the program waits for a key and read the screen left
 * behind; leaving tests expect the program to end by itself.
 */
#include "items/zqvw/zqvw.h"
#include "items/zqvw/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"
#include "tools/demo_data.h"

namespace cvx::zqvw {
namespace {

using zqvw_test::block;
using zqvw_test::write_fiscal_years;

// The item every screen test shows: 6 at 2.50 and 4 at 3.00, so 10 in stock worth 27.00.
ItemRecord bolt(const std::string& division = "01") {
  // Breaks 2 and 3 are not set, which gives the screen a blank break line. The average cost is
  // 27.00 / 10 = 2.70, a value found in neither cost field, so the screen can only get it by
  // weighting the two quantities.
  ItemRecord it = new_item_record("BOLT", division, "U", 0);
  it.description = "Hex bolt M8";
  it.product_type = "M";
  it.product_line = "HW ";
  it.unit_of_measure = "EA";
  it.bin_location = "A1";
  it.substitute_code = "BOLT-2";
  it.vendor_code = "V001";
  it.vendor_product_code = "VP-9";
  it.lead_time_days = 14;
  it.tax_flag_1 = "Y";
  it.tax_flag_2 = "X";
  it.qty_1 = 6;
  it.cost_1 = 2.5;
  it.qty_2 = 4;
  it.cost_2 = 3;
  it.qty_committed = 3;
  it.qty_back_ordered = 2;
  it.qty_on_order = 5;
  it.minimum_stock = 1;
  it.order_quantity = 8;
  it.list_price = 9.95;
  it.qty_break_1 = 10;
  it.price_1 = 9.5;
  it.qty_break_4 = 100;
  it.price_4 = 8.25;
  it.per_quantity = 1;
  // Record number in the sales file of year 91. It must agree with where write_sales puts its
  // first record, or the figures stay blank. The file of year 92 is reached through
  // sales_rec_year3 instead.
  it.sales_rec_year2 = 2;
  return it;
}

// Months 1 to 3: units 1, 2, 3; sales 10, 20, 30; costs 5, 10, 15; received 100, 0, 50.
SalesHistoryRecord bolt_figures(const std::string& code = "BOLT", const std::string& division = "01") {
  // Month 3 alone gives the M.T.D column: units 3, sales 30, costs 15, received 50. The sums of
  // months 1 to 3 give the Y.T.D column: 6, 60, 30 and 150.
  SalesHistoryRecord s;
  s.product_code = PadRight(code, 12);
  s.division = division;
  const double units[] = {1, 2, 3}, sales[] = {10, 20, 30}, costs[] = {5, 10, 15}, received[] = {100, 0, 50};
  for (size_t m = 0; m < 3; ++m) {
    s.units_sold[m] = units[m];
    s.sales_value[m] = sales[m];
    s.cost_of_sales[m] = costs[m];
    s.units_received[m] = received[m];
  }
  s.reserved_tail = "  ";
  return s;
}

// GoogleTest builds a new fixture for each test, so tests do not affect one another. Several runs
// inside one test do share the files and the block, and a run may write to the block, as it does
// with the work tag.
struct Zqvw : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();
  // True when the last run stopped because it asked for a key beyond the end of its script, false
  // when the program ended by itself. It must be checked before a result is relied on.
  bool exhausted = false;

  // Tests that need other contents write the same file again over this version, so they set up
  // just what differs.
  void SetUp() override {
    write_sysparam();
    write_items({bolt()});
    write_sales("91", {bolt_figures()});
  }

  // With years false the fiscal years are written without their marker; the program then finds no
  // current year and opens no sales file.
  void write_sysparam(bool years = true) { write_fiscal_years(st, years); }
  void write_items(const std::vector<ItemRecord>& items, InventoryHeader h = new_inventory_header("  ", "910101")) {
    zqvw_test::write_items(st, items, h);
  }
  void write_sales(const std::string& yy, const std::vector<SalesHistoryRecord>& recs) {
    zqvw_test::write_sales(st, yy, recs);
  }

  // Running out of script unwinds the program by exception, so its leaving steps do not run and
  // the returned result is a default one. After that only the screen, the block and the files mean
  // anything.
  RunResult run(const std::string& script) {
    st.type(script);
    exhausted = false;
    try {
      return run_program(st, cb, "ZQVW", run_zqvw);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      return {};
    }
  }

  // Rows and columns count from 1, string positions from 0: at(6, 23, 10) reads positions 22 to
  // 31. Tests that index a row directly use positions, so [39] is column 40.
  std::string at(int row, int col, size_t len) const { return st.row(row).substr(static_cast<size_t>(col - 1), len); }

  // Names starting with a dot are left out, and sorting makes the order independent of the
  // directory's own. The list is empty if the directory cannot be opened.
  std::vector<std::string> data_files() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(st.data_dir().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
      closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// ---- The item screen ----

struct Shown {
  // Counted from 1. The length of text decides how many columns are compared, so its leading and
  // trailing blanks are part of the check.
  int row, col;
  const char* text;
  bool cost;  // shown at level 6 only
};

// Padding in the numbers checks field width as well as value: the stock of 10 must end in column
// 32. Amounts of zero are expected as blanks over the full field.
constexpr Shown kBoltScreen[] = {
    {1, 1, "Division 01", false},
    {1, 13, "01", false},
    {1, 58, "Inventory Item Display", false},
    {3, 3, "Hex bolt M8", false},
    {6, 9, "Qty In Stock:", false},
    {6, 23, "        10", false},
    {6, 42, "FIFO Cost:", true},
    {6, 53, "    2.50", true},
    {6, 62, "FIFO Qty:", false},
    {6, 72, "       6", false},
    {7, 23, "         3", false},
    {7, 42, "Last Cost:", true},
    {7, 53, "    3.00", true},
    {7, 72, "       4", false},
    {8, 5, "Qty Back Ordered:", false},
    {8, 23, "         2", false},
    {8, 42, "Avg. Cost:", true},
    {8, 53, "    2.70", true},
    {8, 62, "Value:", true},
    {8, 69, "      27.00", true},
    {9, 23, "         5", false},
    {10, 41, "----- S e l l i n g   P r i c e s -----", false},
    {11, 23, "         1", false},
    {12, 23, "         8", false},
    {12, 45, "List:", false},
    {12, 69, "       9.95", false},
    {13, 23, "Manufactured", false},
    {13, 42, "Break-1:", false},
    {13, 51, "      10", false},
    {13, 69, "       9.50", false},
    {14, 23, "HW ", false},
    {14, 51, "        ", false},  // break 2 is 0
    {14, 69, "           ", false},
    {15, 23, "EA ", false},
    {16, 23, "A1", false},
    {16, 51, "     100", false},
    {16, 69, "       8.25", false},
    {17, 23, "BOLT-2", false},
    {17, 41, "             -- M.T.D --    -- Y.T.D --", false},
    {18, 23, "V001", false},
    {18, 46, "Units:", false},
    {18, 53, "           3", false},
    {18, 68, "           6", false},
    {19, 23, "VP-9", false},
    {19, 53, "       30.00", false},
    {19, 68, "       60.00", false},
    {20, 5, "Lead Time (days):", false},
    {20, 23, "   14", false},
    {20, 46, "Costs:", true},
    {20, 53, "       15.00", true},
    {20, 68, "       30.00", true},
    {21, 7, "City/State Tax:", false},
    {21, 23, "Yes / Exempt", false},
    {21, 42, "Purchases:", false},
    {21, 53, "          50", false},
    {21, 68, "         150", false},
};

TEST_F(Zqvw, TheItemScreenShowsCostsFromLevelSixOnly) {
  for (const char* level : {"5", "6"}) {
    SCOPED_TRACE(std::string("level ") + level);
    // A fresh block for each level, as the run before may have changed it.
    cb = block();
    cb.user_level = level;
    run("BOLT{Enter}");
    ASSERT_TRUE(exhausted);  // back at the code field: one division, no option window
    const bool costs = std::string(level) == "6";
    for (const Shown& s : kBoltScreen) {
      // Below level 6 a cost entry must be blanks of the same length, labels included: "    2.70"
      // becomes eight blanks, so a label left without its amount fails too.
      const std::string expected = (s.cost && !costs) ? std::string(std::char_traits<char>::length(s.text), ' ') : s.text;
      EXPECT_EQ(at(s.row, s.col, expected.size()), expected) << "row " << s.row << " column " << s.col;
    }
    EXPECT_EQ(st.row(23).substr(5, 19), "Enter product code:");
    EXPECT_EQ(st.dump().find("Do you wish to"), std::string::npos);
  }
}

TEST_F(Zqvw, TheFrameHasItsSeparatorAndMiddleLine) {
  run("BOLT{Enter}");
  EXPECT_EQ(st.row(2)[0], cb.box_top_left[0]);
  EXPECT_EQ(st.row(2)[79], cb.box_top_right[0]);
  // The middle line runs in column 40 from the separator on row 4 to the frame's bottom on row 22,
  // with joining characters at both ends; row 3, above the separator, must stay blank there.
  EXPECT_EQ(st.row(4)[0], cb.box_junctions[3][0]);
  EXPECT_EQ(st.row(4)[39], cb.box3_chars[3][0]);
  EXPECT_EQ(st.row(4)[79], cb.box_junctions[1][0]);
  for (int row = 5; row <= 21; ++row) EXPECT_EQ(st.row(row)[39], cb.box3_chars[0][0]) << row;
  EXPECT_EQ(st.row(3)[39], ' ');
  EXPECT_EQ(st.row(22)[39], cb.box3_chars[5][0]);
}

// Each case starts from the standard item and block, alters them through change before the program
// starts, and names one place on the screen to compare.
struct ValueCase {
  const char* name;
  std::function<void(ItemRecord&, ContextBlock&)> change;
  int row, col;
  const char* shown;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

struct ZqvwValue : Zqvw, ::testing::WithParamInterface<ValueCase> {};

TEST_P(ZqvwValue, ShownAsTheItemHasIt) {
  const ValueCase& c = GetParam();
  ItemRecord it = bolt();
  c.change(it, cb);
  write_items({it});
  run("BOLT{Enter}");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(at(c.row, c.col, std::string(c.shown).size()), c.shown);
}

// The value is the stock's worth divided by per_quantity: 27.00 / 12 = 2.25. Both 0 and -3 count
// as 1 and leave 27.00, which also avoids a division by zero. Without stock the average would be 0
// / 0, so the first cost, 2.50, is shown. X means different things in the two tax flags: No in the
// first, Exempt in the second.
INSTANTIATE_TEST_SUITE_P(
    Item, ZqvwValue,
    ::testing::Values(
        ValueCase{"no_stock_is_blank", [](ItemRecord& i, ContextBlock&) { i.qty_1 = i.qty_2 = 0; }, 6, 23, "          "},
        ValueCase{"no_stock_averages_at_the_first_cost", [](ItemRecord& i, ContextBlock&) { i.qty_1 = i.qty_2 = 0; }, 8, 53, "    2.50"},
        ValueCase{"per_0_counts_as_1", [](ItemRecord& i, ContextBlock&) { i.per_quantity = 0; }, 8, 69, "      27.00"},
        ValueCase{"per_0_shows_the_unit_alone", [](ItemRecord& i, ContextBlock&) { i.per_quantity = 0; }, 15, 23, "EA      "},
        ValueCase{"per_below_0_counts_as_1", [](ItemRecord& i, ContextBlock&) { i.per_quantity = -3; }, 8, 69, "      27.00"},
        ValueCase{"per_12_divides_the_value", [](ItemRecord& i, ContextBlock&) { i.per_quantity = 12; }, 8, 69, "       2.25"},
        ValueCase{"per_12_follows_the_unit", [](ItemRecord& i, ContextBlock&) { i.per_quantity = 12; }, 15, 23, "EA /12 "},
        ValueCase{"purchased", [](ItemRecord& i, ContextBlock&) { i.product_type = "P"; }, 13, 23, "Purchased   "},
        ValueCase{"service", [](ItemRecord& i, ContextBlock&) { i.product_type = "S"; }, 13, 23, "Service     "},
        ValueCase{"other_type_as_it_stands", [](ItemRecord& i, ContextBlock&) { i.product_type = "K"; }, 13, 23, "K           "},
        ValueCase{"lead_time_none", [](ItemRecord& i, ContextBlock&) { i.lead_time_days = 0; }, 20, 23, "None "},
        ValueCase{"tax_label_vat", [](ItemRecord&, ContextBlock& cb) { cb.country_code = "B"; }, 21, 9, "VAT/City Tax: "},
        ValueCase{"tax_label_gst", [](ItemRecord&, ContextBlock& cb) { cb.country_code = "C"; }, 21, 7, "GST/PST Status: "},
        ValueCase{"tax_no_extra",
                  [](ItemRecord& i, ContextBlock&) { i.tax_flag_1 = "N"; i.tax_flag_2 = "E"; }, 21, 23, "No / Extra "},
        ValueCase{"tax_exempt_flag_reads_no",
                  [](ItemRecord& i, ContextBlock&) { i.tax_flag_1 = "X"; }, 21, 23, "No / Exempt "},
        ValueCase{"tax_included",
                  [](ItemRecord& i, ContextBlock&) { i.tax_flag_1 = "I"; }, 21, 23, "Included / Exempt"},
        ValueCase{"tax_extra",
                  [](ItemRecord& i, ContextBlock&) { i.tax_flag_1 = "E"; i.tax_flag_2 = " "; }, 21, 23, "Extra / Extra "}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return testing_names::Name(i.index, i.param.name); });

// ---- This year's figures ----

TEST_F(Zqvw, FiguresAreTakenOnlyFromTheItemsOwnRecord) {
  // The item points at the same record number in every case; only the code and division stored in
  // that record differ. Both must match the item before its figures are used.
  struct Case {
    const char* what;
    SalesHistoryRecord rec;
    bool shown;
  };
  const Case cases[] = {
      {"its own record", bolt_figures(), true},
      {"another item's record", bolt_figures("NUT"), false},
      {"its code in another division", bolt_figures("BOLT", "02"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_sales("91", {c.rec});
    run("BOLT{Enter}");
    EXPECT_EQ(at(19, 68, 12), c.shown ? "       60.00" : std::string(12, ' '));
    EXPECT_EQ(at(21, 53, 12), c.shown ? "          50" : std::string(12, ' '));
  }
}

TEST_F(Zqvw, TheMonthAfterTheYearsLastPeriodShowsTheNextYearsFigures) {
  ItemRecord it = bolt();
  it.sales_rec_year2 = 0;
  it.sales_rec_year3 = 2;
  write_items({it});
  SalesHistoryRecord next = bolt_figures();
  // In month 1 the month and the year to date are equal, so both columns show 7. Months 2 and 3
  // still hold 2 and 3 units in this record and must not be added.
  next.units_sold[0] = 7;
  write_sales("92", {next});
  cb.accounting_date = "920110";
  run("BOLT{Enter}");
  EXPECT_EQ(at(18, 53, 12), "           7");
  EXPECT_EQ(at(18, 68, 12), "           7");
}

TEST_F(Zqvw, WithoutASetUpYearNoSalesFileIsOpenedAndTheFiguresAreZero) {
  // SetUp has already written INSALE91.RND, so each pass deletes it first; an INSALE file found
  // afterwards can only come from the run. Both spellings are looked for because host file names
  // can differ by case alone.
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty SYSPARAM" : "years without their marker");
    if (empty)
      write_host_file(st.data_file("SYSPARAM.RND"), "");
    else
      write_sysparam(false);
    ::unlink(st.data_file("INSALE91.RND").c_str());
    run("BOLT{Enter}");
    ASSERT_TRUE(exhausted);
    // Columns 53 to 79: two fields of 12 with a gap of 3 between them.
    EXPECT_EQ(at(18, 53, 27), std::string(27, ' '));
    EXPECT_EQ(at(19, 53, 27), std::string(27, ' '));
    for (const std::string& f : data_files()) EXPECT_NE(f.substr(0, 6), "INSALE") << f;
    for (const std::string& f : data_files()) EXPECT_NE(f.substr(0, 6), "INsale") << f;
  }
}

// ---- Codes ----

TEST_F(Zqvw, ACodeAddedToTheIndexElsewhereAfterTheStartIsFound) {
  // The files are rewritten after the program has started, so a search relying on the index as it
  // stood at the start would miss NUT. No bell means the code was accepted at the first try.
  ItemRecord nut = bolt();
  nut.product_code = "NUT";
  nut.description = "Hex nut M8";
  // While the field waits (here: in the shell), another station's shuffle brings NUT into INDEX.
  st.fake_shell.on_run = [&] { write_items({bolt(), nut}); };
  write_items({bolt()});
  run("{F6}NUT{Enter}");  // F6: the shell key
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(at(3, 3, 35), PadRight("Hex nut M8", 35));
  EXPECT_EQ(st.keyboard.bells(), 0);
}

// ---- Options ----

struct ZqvwDivisions : Zqvw {
  // Table entries count from 1 and hold a two-character code followed by the name. Entry 3 repeats
  // code 01 under another name, so three entries must come down to two divisions.
  void SetUp() override {
    Zqvw::SetUp();
    cb.division_count = 3;
    cb.division_table[1] = "01Head Office";
    cb.division_table[2] = "02Northern";
    cb.division_table[3] = "01Head Office, second centre";
    ItemRecord north = bolt("02");
    north.description = "Hex bolt M8, north";
    north.qty_1 = 40;
    north.qty_2 = 0;
    write_items({bolt(), north});
  }
};

TEST_F(ZqvwDivisions, TheOptionWindowOffersTheDivisionOptions) {
  // The digits depend on which options are offered: with this block a change of division is 3, and
  // the scripts of the tests below type that number.
  run("BOLT{Enter}");
  ASSERT_TRUE(exhausted);
  const std::string screen = st.dump();
  EXPECT_NE(screen.find("Do you wish to"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1. Display inventory item"), std::string::npos) << screen;
  EXPECT_NE(screen.find("2. Display status for all divisions"), std::string::npos) << screen;
  EXPECT_NE(screen.find("3. Change division"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("outstanding"), std::string::npos) << screen;
}

TEST_F(ZqvwDivisions, TheStatusWindowListsBothDivisions) {
  run("BOLT{Enter}2");
  ASSERT_TRUE(exhausted);
  // Two lines: the window's top row is 14, the lines on rows 17 and 18, the totals on row 20.
  EXPECT_EQ(at(17, 4, 17), "  01" + RightJustify("10", 13));
  EXPECT_EQ(at(18, 4, 17), "  02" + RightJustify("40", 13));
  // The label is one character longer than the division lines' labels, so the number is padded to
  // 12 instead of 13 and still ends in column 20. The total is 10 + 40.
  EXPECT_EQ(at(20, 4, 17), "Total" + RightJustify("50", 12));
}

TEST_F(ZqvwDivisions, AChangeOfDivisionTakesOnlyAListedCode) {
  // 03 is not a division: refused (a beep, the nearest offered) until Esc; nothing changes.
  run("BOLT{Enter}3{Tab}03{Enter}{F10}BOLT{Enter}");  // F10: the exit key
  ASSERT_TRUE(exhausted);
  EXPECT_GE(st.keyboard.bells(), 1);
  EXPECT_EQ(at(1, 1, 11), "Division 01");
  EXPECT_EQ(at(3, 3, 18), "Hex bolt M8       ");

  // After the change the program is back at the code field, so the code is typed again. The same
  // BOLT now finds the other division's item, with its own description and stock.
  run("BOLT{Enter}3{Tab}02{Enter}BOLT{Enter}");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(at(1, 1, 11), "Division 02");
  EXPECT_EQ(at(3, 3, 18), "Hex bolt M8, north");
  EXPECT_EQ(at(6, 23, 10), "        40");
}

TEST_F(ZqvwDivisions, TheDemoItemsShowThisYearsFiguresInBothDivisions) {
  demo::WriteDemoData(st.data_dir());
  cb.accounting_date = "950615";  // month 6 of the demo's current year 95
  run("HW-1002{Enter}");
  ASSERT_TRUE(exhausted);
  // Units of month 6, then units of months 1 to 6. Whole numbers show no decimals, while the
  // 337.50 of division 02 below keeps them.
  EXPECT_EQ(at(18, 53, 27), RightJustify("120", 12) + "   " + RightJustify("900", 12));
  run("HW-1002{Enter}3{Tab}02{Enter}HW-1002{Enter}");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(at(1, 1, 14), "Division 02 02");
  EXPECT_EQ(at(18, 53, 27), RightJustify("45", 12) + "   " + RightJustify("337.50", 12));
}

// ---- Leaving ----

TEST_F(Zqvw, LeavingChainsToTheMenu) {
  // Enter on an empty code field leaves just as Esc does.
  for (const char* keys : {"{Esc}", "{Enter}"}) {
    SCOPED_TRACE(keys);
    const RunResult res = run(keys);
    ASSERT_FALSE(exhausted);
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
    EXPECT_EQ(res.target, "MENU");
    EXPECT_EQ(res.block.return_program, "ZQVW");
    EXPECT_NE(st.row(24).find("Loading Inventory Management Menu. Please wait ..."), std::string::npos);
  }
}

TEST_F(Zqvw, TheSerialWorkFileLivesOnlyWithTheGridOn) {
  // 09:12:34. The tag expected below, 1234, is the minutes and seconds of this time, in place of
  // the block's 5555.
  st.fake_clock.set(9 * 3600 + 12 * 60 + 34);
  write_host_file(st.data_file("ZQVW5555.NEW"), "another program's");
  // Grid off: the block's tag and the file it names are left alone.
  RunResult res = run("{Esc}");
  EXPECT_EQ(res.block.work_tag, "5555");
  EXPECT_EQ(read_host_file(st.data_file("ZQVW5555.NEW")), "another program's");

  InventoryHeader h = new_inventory_header("  ", "910101");
  h.serial_grid_on = "Y";
  set_grid_size(h, 10, 3);
  write_items({bolt()}, h);
  // The empty script stops the program at its first request for a key, after start-up has set the
  // tag and created the work file. The leaving steps are skipped, so the file can be seen; the Esc
  // run that follows goes through them and deletes it.
  run("");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(cb.work_tag, "1234");
  const std::vector<std::string> files = data_files();
  EXPECT_NE(std::find(files.begin(), files.end(), "ZQVW1234.NEW"), files.end());
  res = run("{Esc}");
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  const std::vector<std::string> after = data_files();
  EXPECT_EQ(std::find(after.begin(), after.end(), "ZQVW1234.NEW"), after.end());
}

}  // namespace
}  // namespace cvx::zqvw
