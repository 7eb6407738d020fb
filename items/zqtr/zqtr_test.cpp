/*
 * Drives ZQTR with scripted keys on a test station, then checks which items got the new rate, what
 * the screen reads and which program comes next. A test writes its files, runs the script and,
 * where items matter, reads the inventory back through changed(). That helper knows a changed item
 * by the rate 9, so those scripts enter 9 and no item may start with it. The exhausted flag tells
 * whether the script ran out while the program still wanted keys, which is a failure except in the
 * test that stops at the closing question.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/zqpa/test_support.h"
#include "items/zqtr/zqtr.h"
#include "platform/test_names.h"

namespace cvx::pricetax_test {
namespace {

struct ZqtrSession : Session {
  // This country code makes the tax word GST, which the expected sentences contain.
  ZqtrSession() : Session("ZQTR", run_zqtr) { cb.country_code = "C"; }
};

ItemRecord taxed(const char* code, const char* division, const char* line, const char* vendor, float rate) {
  ItemRecord it = item(code, division);
  it.product_line = line;
  it.vendor_code = vendor;
  it.default_tax_rate = rate;
  return it;
}

// The codes of the items whose rate became 9, in record order.
std::string changed(const Session& s, int items) {
  std::string out;
  // Record 1 is the header, so five items are records 2 to 6. An item "A" of division "01" is
  // reported as "A01 ".
  for (int rec = 2; rec < items + 2; ++rec) {
    const ItemRecord it = item_at(s.st, rec);
    if (it.default_tax_rate == 9.0f) out += it.product_code.substr(0, it.product_code.find(' ')) + it.division + " ";
  }
  return out;
}

// What a prompt's row reads inside the frame.
std::string sentence(const Session& s, int row) {
  // Cuts out the 73 columns from column 5 on, where the prompts are written. On an all-blank row
  // the search finds nothing, the length wraps to 0 and the result is empty.
  std::string t = s.st.row(row).substr(4, 73);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// The items differ so that one condition at a time can separate them: B has another vendor and a
// rate that rounds to 7, C a three-character line and rate 5, D another division, and E rate 0.
const std::vector<ItemRecord> kItems = {
    taxed("A", "01", "10 ", "V1", 7),       taxed("B", "01", "1A ", "V2", 7.00004f),
    taxed("C", "01", "100", "V1", 5),       taxed("D", "02", "10 ", "V1", 7),
    taxed("E", "01", "20 ", "V1", 0),
};

struct SelectionCase {
  const char* name;
  bool central;
  // Pieces of the key script, each with the key that leaves its prompt; the division is empty
  // where that prompt is not asked.
  const char* division, *line, *vendor, *old_rate;
  const char* changed;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class ZqtrSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(ZqtrSelection, ChangesTheItemsSelected) {
  const SelectionCase& c = GetParam();
  ZqtrSession s;
  if (c.central) s.cb.central_warehouse = "Y";
  write_lines(s.st, {"10 ", "100", "1A ", "20 "});
  write_vendors(s.st, {"V1", "V2"});
  write_inventory(s.st, kItems);
  // The central division is read from the inventory header, so the file is written again with "02"
  // there.
  if (c.central) {
    InventoryHeader h = header();
    h.central_division = "02";
    write_items(s.st, h, kItems);
  }
  // The two plain Enter keys leave the start and end codes blank, and Tab empties the new rate
  // field before 9 is typed.
  const std::string script = std::string(c.division) + c.line + "{Enter}{Enter}" + c.vendor + c.old_rate +
                             "{Tab}9{Enter}Y";
  const RunResult res = s.run(script);
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(changed(s, 5), c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZqtrSelection,
    ::testing::Values(
        SelectionCase{"EveryItemOfTheDivision", false, "{Enter}", "{Enter}", "{Enter}", "{Tab}{Enter}", "A01 B01 C01 E01 "},
        SelectionCase{"LinePatternPaddedToThree", false, "{Enter}", "1?{Enter}", "{Enter}", "{Tab}{Enter}", "A01 B01 "},
        SelectionCase{"OldRateRoundedToFourPlaces", false, "{Enter}", "{Enter}", "{Enter}", "{Tab}7{Enter}", "A01 B01 "},
        SelectionCase{"OneVendor", false, "{Enter}", "{Enter}", "V1{Enter}", "{Tab}{Enter}", "A01 C01 E01 "},
        SelectionCase{"AnotherDivision", false, "{Tab}02{Enter}", "{Enter}", "{Enter}", "{Tab}{Enter}", "D02 "},
        SelectionCase{"CentralWarehouseSkipsTheDivision", true, "", "{Enter}", "{Enter}", "{Tab}{Enter}", "D02 "}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(Zqtr, TheScreenEchoesEachAnswerInItsPlace) {
  ZqtrSession s;
  s.cb.division_tax_rate_2 = 7;
  write_lines(s.st, {"10 "});
  write_inventory(s.st, kItems);
  // Ends without an answer to the closing question, so the program is still waiting and the screen
  // keeps all seven sentences.
  s.run("{Enter}1?{Enter}{Enter}C{Enter}{Enter}{Enter}{Tab}8.5{Enter}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_NE(s.row(1).find(" Change Inventory Default GST Rates "), std::string::npos);
  EXPECT_EQ(sentence(s, 3), "Change GST for division '01'.");
  EXPECT_EQ(sentence(s, 5), "Change GST rates for product line '1? '.");
  EXPECT_EQ(sentence(s, 7), "Start product code 'A           '.");
  EXPECT_EQ(sentence(s, 9), "Stop with product code 'C           '.");
  EXPECT_EQ(sentence(s, 11), "Change GST rates for all vendors.");
  // The rate is right-justified to six places, so 7 has five blanks before it in addition to the
  // space after "from".
  EXPECT_EQ(sentence(s, 13), "Change GST rate from      7%");
  EXPECT_EQ(sentence(s, 15), "Change GST rate to    8.5%");
  EXPECT_NE(s.row(23).find("Are the above correct (y/n)?"), std::string::npos) << s.st.dump();
}

TEST(Zqtr, ARateLeftWithAMovementKeyIsTheRateShown) {
  {
    ZqtrSession s;
    write_inventory(s.st, kItems);
    // The new rate typed, then up to the old rate and down again past both.
    s.run("{Enter}{Enter}{Enter}{Enter}{Enter}{Tab}{Enter}{Tab}9{Up}{Down}{Down}Y");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    // D keeps its rate because it belongs to division 02; the old rate was emptied, so the others
    // change whatever rate they had.
    EXPECT_EQ(changed(s, 5), "A01 B01 C01 E01 ");
  }
  {
    // Untouched and left with key_up, the new rate is the division's second rate.
    ZqtrSession s;
    s.cb.division_tax_rate_2 = 9;
    write_inventory(s.st, kItems);
    s.run("{Enter}{Enter}{Enter}{Enter}{Enter}{Tab}{Enter}{Up}{Down}{Down}Y");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(changed(s, 5), "A01 B01 C01 E01 ");
  }
}

TEST(Zqtr, BlankCodesBelongToTheDivisionSelectedWhenThePassRuns) {
  ZqtrSession s;
  // Division 01 holds M alone. Had the blank codes been fixed when they were answered, the range
  // would be M to M and neither A nor Z would change.
  write_inventory(s.st, {taxed("A", "02", "   ", "", 1), taxed("M", "01", "   ", "", 1), taxed("Z", "02", "   ", "", 1)});
  // Codes answered for division 01, then the division changed from the vendor prompt.
  s.run("{Enter}{Enter}{Enter}{Enter}{Home}{Tab}02{End}{Tab}9{Enter}Y");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(changed(s, 3), "A02 Z02 ");
}

TEST(Zqtr, ATypedRangeIsLookedUpInTheSelectedDivision) {
  ZqtrSession s;
  // B exists in both divisions and A and D lie just outside the range, so a search in the wrong
  // division or a margin entry let through would show in the result.
  write_inventory(s.st, {taxed("A", "02", "   ", "", 1), taxed("B", "02", "   ", "", 1), taxed("B", "01", "   ", "", 1),
                         taxed("C", "02", "   ", "", 1), taxed("D", "02", "   ", "", 1)});
  s.run("{Tab}02{Enter}{Enter}B{Enter}C{Enter}{Enter}{Tab}{Enter}{Tab}9{Enter}Y");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(changed(s, 5), "B02 C02 ");
}

TEST(Zqtr, AnAnswerNotListedIsAskedAgainAndEscLeavesWithNothingChanged) {
  ZqtrSession s;
  write_vendors(s.st, {"V1"});
  write_inventory(s.st, kItems);
  // Division 05 is not listed and rings the first bell; 01 is then taken, and the next three Enter
  // keys answer the line and both codes. Vendor ZZ rings the second bell, and Esc leaves from that
  // prompt.
  const RunResult res = s.run("{Tab}05{Down}" "{Tab}01{Enter}{Enter}{Enter}{Enter}" "ZZ{Down}" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(s.st.keyboard.bells(), 2);
  EXPECT_EQ(res.target, "ZQTL");
  // The program started next is told where control came from.
  EXPECT_EQ(res.block.return_program, "ZQTR");
  EXPECT_EQ(s.row(24), centred("Returning to inventory utilities menu.  Please wait ..."));
  EXPECT_EQ(changed(s, 5), "");
}

}  // namespace
}  // namespace cvx::pricetax_test
