/*
 * Runs the whole worksheet program against a test station and checks the printed lines, the screen
 * texts and the program it hands control to. The keystrokes are queued before the run begins, so a
 * script has to answer the prompts in the order they come up. The fixture writes the system
 * parameters and product lines, each test adds its own items and may alter the context block, and
 * `run` then returns the end result with the lines caught from LPT1. Most checks rely on fixed
 * positions: a page heading takes nine lines, so the body starts at index 9.
 */
#include "stockreports/zqws/zqws.h"

#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "lib/reporting/stocktaking_test_support.h"
#include "platform/test_names.h"

namespace cvx {
namespace {

using namespace stocktaking_test;

// Through the eight prompts with one division, then "Are the above correct" and the ready message.
std::string keys(const std::string& logical = "N", const std::string& sort = "{Enter}", const std::string& type = "{Enter}") {
  // The product type is typed before the sort and the logical count last, the reverse of the
  // parameter order. An {Enter} for type or sort leaves that prompt at its default.
  return "{Enter}{Enter}{Enter}{Enter}" + type + sort + logical + "Y ";
}

struct Printed {
  RunResult end;
  std::vector<std::string> lines;
};

// The codes of the item lines, in print order.
std::vector<std::string> codes_of(const std::vector<std::string>& lines) {
  std::vector<std::string> codes;
  // An item line is known by the line under it, where the ruled space of 16 dashes starts at
  // offset 66. Group headings and blank lines have no such rule below them and so drop out. The
  // bound on i + 1 keeps the look-ahead inside the list.
  for (size_t i = 9; i < lines.size(); ++i)
    if (i + 1 < lines.size() && lines[i + 1].find(std::string(16, '-')) == 66) codes.push_back(field(lines[i], 1, 12));
  return codes;
}

// Each test gets a fresh station and block. A test that needs another country, page length or
// warehouse setting changes `cb` before calling `run`, because the program reads the block during
// that call.
struct Zqws : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();
  void SetUp() override {
    // Division 01 is the one division set up, which is why the scripts can pass the division
    // prompt with {Enter}.
    testing_support::write_sysparam(st, {"01"});
    write_product_lines(st, {{"HW ", "Hardware"}, {"EL ", "Electrical"}});
  }
  Printed run(const std::string& typed) {
    st.type(typed);
    Printed p;
    p.end = run_program(st, cb, "ZQWS", run_zqws);
    p.lines = lines_of(st.captured_printers.output["LPT1"]);
    return p;
  }
};

// Four records go in and two lines come out: the second BOLT belongs to division 02, LABOUR is
// type S, and NUT is listed once under its own code although it also carries the vendor code ANUT.
TEST_F(Zqws, FilterLeavesOutOtherDivisionsServiceItemsAndAliasEntries) {
  ItemRecord service = item("LABOUR");
  service.product_type = "S";
  ItemRecord aliased = item("NUT");
  aliased.vendor_product_code = "ANUT";
  write_items(st, {item("BOLT"), item("BOLT", "HW ", "02"), service, aliased}, /*alias_on=*/true);
  EXPECT_EQ(codes_of(run(keys()).lines), (std::vector<std::string>{"BOLT", "NUT"})) << st.dump();
}

TEST_F(Zqws, AliasEntryLeftAfterTheSwitchWentOffListsNoSecondLine) {
  ItemRecord aliased = item("NUT");
  aliased.vendor_product_code = "ANUT";
  write_items(st, {item("BOLT"), aliased}, /*alias_on=*/false);
  EXPECT_EQ(codes_of(run(keys()).lines), (std::vector<std::string>{"BOLT", "NUT"}));
}

// Choosing S does not override the exclusion of service items, so the choice selects nothing and
// BOLT fails the type test as well.
TEST_F(Zqws, ServiceTypeChosenGivesAnEmptyWorksheet) {
  ItemRecord service = item("LABOUR");
  service.product_type = "S";
  write_items(st, {item("BOLT"), service});
  EXPECT_TRUE(codes_of(run(keys("N", "{Enter}", "S")).lines).empty());
}

// The book count is the sum of the two quantities: 1000 + 234.25 prints as 1,234.25 for the KG
// item. PAIL keeps its default unit, and its 1234.25 prints as 1,234 without decimals. Both values
// are exact in a float, so no rounding noise can reach the text.
TEST_F(Zqws, ItemLineAndLogicalCountByUnit) {
  ItemRecord kg = item("FLOUR");
  kg.unit_of_measure = "KG";
  kg.qty_1 = 1000;
  kg.qty_2 = 234.25f;
  kg.bin_location = "A1-01";
  ItemRecord each = item("PAIL");
  each.qty_1 = 1234.25f;
  write_items(st, {kg, each});
  const Printed p = run(keys("Y"));
  // Stops the test before the fixed indexes below could run past the end of a short printout.
  ASSERT_GE(p.lines.size(), 13u) << st.dump();
  EXPECT_EQ(field(p.lines[5], 108, 7), "Product");
  EXPECT_EQ(field(p.lines[5], 125, 7), "Logical");
  EXPECT_EQ(field(p.lines[6], 125, 5), "Count");
  const std::string& flour = p.lines[9];
  EXPECT_EQ(field(flour, 1, 12), "FLOUR");
  EXPECT_EQ(field(flour, 14, 35), "ITEM FLOUR");
  EXPECT_EQ(field(flour, 50, 8), "A1-01");
  EXPECT_EQ(field(flour, 61, 2), "KG");
  EXPECT_EQ(field(flour, 108, 12), "FLOUR");
  EXPECT_EQ(field(flour, 121, 11), "1,234.25");
  EXPECT_EQ(p.lines[10], std::string(66, ' ') + std::string(16, '-'));
  EXPECT_EQ(field(p.lines[11], 121, 11), "1,234");
}

TEST_F(Zqws, WithoutLogicalCountNoRightHandColumns) {
  write_items(st, {item("BOLT")});
  const Printed p = run(keys("N"));
  ASSERT_GE(p.lines.size(), 10u);
  EXPECT_EQ(p.lines[5].find("Logical"), std::string::npos);
  // The unit of measure fills columns 61 and 62, so a length of 62 shows that neither the repeated
  // code nor a count follows it.
  EXPECT_EQ(p.lines[9].size(), 62u);  // ends with the unit of measure
}

TEST_F(Zqws, BlankLogicalCountIsAskedAgain) {
  write_items(st, {item("BOLT")});
  // The seventh {Enter} leaves the logical count blank. The first Y then answers the repeated
  // question, the second confirms the entries, and the space passes the ready message.
  const Printed p = run("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}YY ");
  EXPECT_TRUE(shown_somewhere(st, "Report will display logical count."));
  EXPECT_FALSE(p.lines.empty());
}

// ---- Sorted orders ----

TEST_F(Zqws, SortByBinPutsEqualBinsInCodeOrderAndALowerCaseBinLast) {
  // The items are written in code order, so the order expected below can come from the bin sort
  // alone.
  auto in_bin = [](const std::string& code, const std::string& bin) {
    ItemRecord it = item(code);
    it.bin_location = bin;
    return it;
  };
  write_items(st, {in_bin("AXLE", "B2"), in_bin("BOLT", "A1"), in_bin("CLIP", ""), in_bin("NUT", "A1"),
                   in_bin("PIN", "a0"), in_bin("ZINC", "ZZZZZZZZ")});
  const Printed p = run(keys("N", "B"));
  // Bins compare by character code: the blank bin comes first, then A1, B2 and ZZZZZZZZ, and a0
  // comes last because lower-case letters follow the capitals. BOLT and NUT share A1 and fall back
  // to code order.
  EXPECT_EQ(codes_of(p.lines), (std::vector<std::string>{"CLIP", "BOLT", "NUT", "AXLE", "ZINC", "PIN"})) << st.dump();
  EXPECT_TRUE(shown_somewhere(st, "Sorting. Please wait ..."));
}

// The product-line headings of sort "L" (blanks left out) in print order, each with the codes
// printed under it.
std::vector<std::string> groups_of(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 9; i < lines.size(); ++i) {
    if (lines[i].rfind("Product Line: ", 0) == 0) {
      std::string heading = lines[i];
      // Dropping the blanks keeps the comparison independent of how the heading pads the line code
      // and description.
      std::erase(heading, ' ');
      out.push_back(heading);
    } else if (i + 1 < lines.size() && lines[i + 1].find(std::string(16, '-')) == 66) {
      // An item belongs to the latest heading above it, so its code is appended to that entry.
      out.back() += " " + field(lines[i], 1, 12);
    }
  }
  return out;
}

// AA and XX are used by items but absent from the product lines written in SetUp. Both still get a
// heading, with nothing after the dash.
TEST_F(Zqws, SortByLineHeadsEachGroupAndALineMissingFromTheListHasNoDescription) {
  write_items(st, {item("BOLT"), item("CABLE", "EL "), item("ODD", "XX "), item("PLUG", "EL "), item("ROPE", "AA ")});
  const Printed p = run(keys("N", "L"));
  EXPECT_EQ(groups_of(p.lines), (std::vector<std::string>{"ProductLine:AA- ROPE", "ProductLine:EL-Electrical CABLE PLUG",
                                                          "ProductLine:HW-Hardware BOLT", "ProductLine:XX- ODD"}))
      << st.dump();
  // The positions follow from the line counts: AA's heading and blank line are 9 and 10, ROPE and
  // its rule 11 and 12, and EL follows at 13 with no empty line between. EL's two items end at 18,
  // so the empty line falls at 19 and HW starts at 20.
  ASSERT_GE(p.lines.size(), 26u);
  // Right under the page heading no empty line comes first; further down one does.
  EXPECT_EQ(p.lines[9].rfind("Product Line: AA", 0), 0u);
  EXPECT_EQ(p.lines[10], "");
  EXPECT_EQ(p.lines[13].rfind("Product Line: EL", 0), 0u);
  EXPECT_EQ(p.lines[19], "");
  EXPECT_EQ(p.lines[20].rfind("Product Line: HW", 0), 0u);
}

// With 20 lines to a page, the second page starts at index 20. Its nine heading lines end at 28,
// the continued group takes 29 and 30, and A2 lands on 31.
TEST_F(Zqws, SortByLinePageBreakRepeatsTheGroupHeading) {
  cb.printer_slots[0].form_length = 20;
  cb.page_length = 20;
  write_items(st, {item("A1"), item("A2"), item("A3")});
  const Printed p = run(keys("N", "L"));
  // Page 1: heading (9), the group (2), A1 (2); over 11 lines, so A2 starts page 2, whose
  // heading names the line and continues the group.
  ASSERT_GE(p.lines.size(), 33u) << st.dump();
  EXPECT_EQ(field(p.lines[11], 1, 12), "A1");
  EXPECT_NE(p.lines[20].find("Page   2"), std::string::npos) << p.lines[20];
  EXPECT_EQ(p.lines[22].rfind("Product Line: HW ", 0), 0u);
  std::string cont = p.lines[29];
  std::erase(cont, ' ');
  EXPECT_EQ(cont, "ProductLine:HW-HardwareCont'd");
  EXPECT_EQ(field(p.lines[31], 1, 12), "A2");
}

// One country and the wording expected for it. `name` serves as the suffix of the generated test
// name and as the text printed when a case fails.
struct LeavingCase {
  const char* name;
  const char* country;
  const char* message;
};
void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

struct Leaving : Zqws, ::testing::WithParamInterface<LeavingCase> {};

// {Esc} at the first prompt leaves without printing. The target menu is the same for both
// countries, while the wording changes between "inventory" and "stock".
TEST_P(Leaving, ReturnsToTheStocktakingMenu) {
  cb.country_code = GetParam().country;
  write_items(st, {item("BOLT")});
  const Printed p = run("{Esc}");
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
  EXPECT_TRUE(shown_somewhere(st, GetParam().message)) << st.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Countries, Leaving,
    ::testing::Values(LeavingCase{"Inventory", "U", "Returning to inventory stocktaking menu.  Please wait ..."},
                      LeavingCase{"Stock", "B", "Returning to stock stocktaking menu.  Please wait ..."}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// Division 07 is not among the divisions written by SetUp, which holds just 01. The single space
// answers the message, after which the program leaves without asking its prompts.
TEST_F(Zqws, CentralDivisionMissingShowsTheScreenAndLeaves) {
  cb.central_warehouse = "Y";
  write_items(st, {item("BOLT")}, false, "07");
  const Printed p = run(" ");
  EXPECT_TRUE(shown_somewhere(st, "Your central division is not setup"));
  // Pins the exact wording: the message has no full stop at its end.
  EXPECT_FALSE(shown_somewhere(st, "Your central division is not setup."));
  EXPECT_TRUE(shown_somewhere(st, "Physical Inventory Worksheet"));
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
}

// With no items on file the blank start and end codes find nothing to stand for, yet the job still
// runs through and returns to the menu.
TEST_F(Zqws, NoLiveEntryGivesAnEmptyWorksheet) {
  write_items(st, {});
  const Printed p = run(keys());
  EXPECT_TRUE(codes_of(p.lines).empty());
  EXPECT_EQ(p.end.target, "ZQCT.EXE");
}

}  // namespace
}  // namespace cvx
