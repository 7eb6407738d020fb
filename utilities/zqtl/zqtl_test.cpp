// The utilities program as a user meets it: the menu and its ways out, the central warehouse and
// the feature switches, with the bytes each writes.
#include <gtest/gtest.h>

#include "formats/codec.h"
#include "platform/test_names.h"
#include "utilities/zqtl/test_support.h"

namespace cvx::zqtl_test {
namespace {

// Record 2 starts one record length into the file, so this is zero-based offset 27 inside that
// record.
constexpr size_t kSwitchByte = kSysparamRecordLength + 27;  // the flag in the file

// SYSPARAM whose record 2 carries a pattern around the flag, and an item file with its header.
void write_files(Session& s, const std::vector<std::string>& divisions, char flag = 'N') {
  // With no divisions SYSPARAM becomes a zero-length file and the flag argument is not used,
  // because there is no record 2 to hold it.
  if (divisions.empty()) {
    write_host_file(s.st.data_file("SYSPARAM.RND"), "");
  } else {
    write_sysparam(s.st, divisions);
    std::string bytes = bytes_of(s.st, "SYSPARAM.RND");
    // The pattern gives the bytes around the flag known values, so a write that spills over onto a
    // neighbour shows up when the whole file is compared.
    for (size_t i = 0; i < kSysparamRecordLength; ++i)
      bytes[kSysparamRecordLength + i] = static_cast<char>('a' + i % 26);
    // Set after the pattern, which would otherwise leave 'b' here (27 % 26 = 1).
    bytes[kSwitchByte] = flag;
    write_host_file(s.st.data_file("SYSPARAM.RND"), bytes);
  }
  // Division "01" is the starting value that the warehouse cases expect to see kept or replaced,
  // and the run of 'r' makes a disturbed reserved area visible.
  InventoryHeader h = header();
  h.central_division = "01";
  h.reserved = std::string(233, 'r');
  write_items(s.st, h, {item("A"), item("B")});
}

// ---- The menu ----

struct DispatchCase {
  const char* name;
  const char* key;
  const char* shows;  // what the entry puts on the screen
  const char* back;   // the keys that bring the menu back
};
// GoogleTest calls this to describe a parameter in its messages; without it a failing case would
// be shown as raw bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class MenuDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MenuDispatch, EntryRunsItsJobAndTheMenuComesBack) {
  const DispatchCase& c = GetParam();
  Session s;
  write_files(s, {"01"});
  // The final M works only at the menu, so the script ends properly only when c.back has brought
  // the user all the way out of the entry.
  const RunResult res = s.run(std::string(c.key) + c.back + "M");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_TRUE(s.shown(c.shows)) << c.shows;
  // The title was already on the screen before the entry ran, so the order has to be checked, not
  // just its presence.
  EXPECT_TRUE(s.shown_after(c.shows, "Inventory Utilities Menu"));
  EXPECT_EQ(res.target, "MENU");
}

// Entries 7 and 9 are absent because they chain to another program instead of coming back. The
// tenth entry answers to the key "0", since the menu reads a single key.
INSTANTIATE_TEST_SUITE_P(
    Zqtl, MenuDispatch,
    ::testing::Values(
        DispatchCase{"RemoveDeletedItems", "1", "Removed Deleted Inventory Records", "N"},
        DispatchCase{"CentralWarehouse", "2", "Only one division exists.", " "},
        DispatchCase{"FeatureSwitches", "3", "PRICE MULTIPLIER & VENDOR'S PRODUCT CODE", "NN"},
        DispatchCase{"Resets", "4", "This routine resets selected amounts to zero", "{Esc}y"},
        DispatchCase{"Revision", "5", "Please specify product line?", " "},  // no items: a message
        DispatchCase{"ProductLines", "6", "No of entries", "{Esc}YN"},
        DispatchCase{"RemoveDivision", "8", "Remove all products for a selected division", "N"},
        DispatchCase{"CodeChangeByTheTenthKey", "0", "Change inventory code", "{Esc}"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(ZqtlMenu, BulkJobsWaitForAnUnfinishedChangeOfCode) {
  for (const char* key : {"1", "4", "5", "7", "8"}) {
    Session s;
    write_files(s, {"01", "02"});
    const std::string inventory = bytes_of(s.st, "INVENTOR.RND");
    // This file left in the data directory is what marks a change of code as unfinished.
    write_host_file(s.st.data_file("INCODE.NEW"), "OLD         NEW         CHANGING");
    // The blank dismisses the message and M then leaves. For key 7, ending at MENU also proves
    // that ZQMD was not started.
    const RunResult res = s.run(std::string(key) + " M");
    ASSERT_FALSE(s.exhausted) << key << s.st.dump();
    EXPECT_TRUE(s.shown("A change of code was cut short. Finish it first with entry 10.")) << key;
    EXPECT_EQ(res.target, "MENU") << key;
    EXPECT_EQ(bytes_of(s.st, "INVENTOR.RND"), inventory) << key;
  }
}

TEST(ZqtlMenu, LeavesForTheMasterMenuWithThePrinterCodePositive) {
  // Both keys chain to the same program and differ only in the message on row 24.
  for (const auto& [keys, message] : {std::pair<std::string, std::string>{"M", "Loading master menu"},
                                      {"{Esc}", "Returning to Inventory Management Menu"}}) {
    Session s;
    // The suffix is appended to program names, so MENU becomes MENUX and the return program ZQTLX.
    s.cb.program_suffix = "X";
    write_files(s, {"01"});
    const RunResult res = s.run(keys);
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
    EXPECT_EQ(res.target, "MENUX");
    EXPECT_EQ(res.block.return_program, "ZQTLX");
    EXPECT_EQ(res.block.printer_code, 3);
    EXPECT_NE(s.st.row(24).find(message + ". Please wait ..."), std::string::npos) << s.st.dump();
  }
}

TEST(ZqtlMenu, PrinterCodeIsNegativeWhileTheMenuRuns) {
  Session s;
  write_files(s, {"01"});
  // An empty script stops the run at the menu's first key read, so the context block can be
  // examined while the menu is still in charge. Here exhausted is the expected result, unlike in
  // the other tests.
  s.run("");
  ASSERT_TRUE(s.exhausted);
  EXPECT_TRUE(s.shown("Inventory Utilities Menu"));
  EXPECT_TRUE(s.shown("9.  Change inventory default sales tax rates?")) << s.st.dump();
  // Read from the session's block, not from a run result, because no exit has turned the sign back
  // to positive.
  EXPECT_EQ(s.cb.printer_code, -3);
}

TEST(ZqtlMenu, ChainsToTheMultiDivisionAndTaxRatePrograms) {
  struct Chain {
    const char* key;
    const char* country;
    const char* target;
    const char* message;
  };
  // Country "B" must give the word VAT and "C" the word GST in the loading message; entry 7 has no
  // tax word, so its country does not matter.
  for (const Chain& c : {Chain{"7", "U", "ZQMDX", "Loading multidivisional inventory program"},
                         Chain{"9", "B", "ZQTRX", "Loading update VAT rates program"},
                         Chain{"9", "C", "ZQTRX", "Loading update GST rates program"}}) {
    Session s;
    s.cb.program_suffix = "X";
    s.cb.country_code = c.country;
    write_files(s, {"01"});
    const RunResult res = s.run(c.key);
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(res.target, c.target);
    EXPECT_EQ(res.block.return_program, "ZQTLX");
    EXPECT_EQ(res.block.printer_code, 3);
    EXPECT_NE(s.st.row(24).find(std::string(c.message) + ". Please wait ..."), std::string::npos) << s.st.dump();
  }
}

TEST(ZqtlMenu, AProgramNotInstalledIsSaidAndTheMenuComesBack) {
  Session s;
  s.st.test_programs.missing = {"ZQMD", "ZQTR"};
  write_files(s, {"01"});
  // Each blank dismisses one "not installed" message, so entry 9 is reached only if the menu came
  // back after entry 7.
  const RunResult res = s.run("7 9 M");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_TRUE(s.shown("Create multidivisional inventory (ZQMD) is not installed yet."));
  EXPECT_TRUE(s.shown("Change inventory default sales tax rates (ZQTR) is not installed yet."));
  EXPECT_EQ(res.target, "MENU");
}

TEST(ZqtlMenu, ARefusedUserRestartsTheMasterProgram) {
  Session s;
  s.cb.user_level = "7";
  // No data files are written beforehand: the refusal has to end the run as a restart, not as a
  // chain to MENU.
  const RunResult res = s.run(" ");
  EXPECT_EQ(res.kind, ProgramEnd::Kind::RestartMaster);
}

// ---- Entry 2 ----

struct WarehouseCase {
  const char* name;
  std::vector<std::string> divisions;
  char flag_before;
  const char* keys;   // after the menu's "2"
  char flag_after;    // 0: SYSPARAM unchanged
  const char* central_after;  // "": the header unchanged
  const char* block_after;    // the context block's switch
};
void PrintTo(const WarehouseCase& c, std::ostream* os) { *os << c.name; }

class CentralWarehouse : public ::testing::TestWithParam<WarehouseCase> {};

// Both files are compared byte for byte with their state before the run, so a case fails on a
// missing change and on an extra one alike.
TEST_P(CentralWarehouse, WritesTheSwitchAndTheCentralDivisionOnlyWhenConfirmed) {
  const WarehouseCase& c = GetParam();
  Session s;
  write_files(s, c.divisions, c.flag_before);
  const std::string sysparam = bytes_of(s.st, "SYSPARAM.RND");
  const std::string inventor = bytes_of(s.st, "INVENTOR.RND");
  const RunResult res = s.run(std::string("2") + c.keys + "M");
  ASSERT_FALSE(s.exhausted) << s.st.dump();

  std::string want = sysparam;
  if (c.flag_after) want[kSwitchByte] = c.flag_after;
  EXPECT_EQ(bytes_of(s.st, "SYSPARAM.RND"), want);
  std::string want_items = inventor;
  // The central division occupies bytes 2 and 3 of the INVENTOR header, counted from zero.
  if (*c.central_after) want_items.replace(2, 2, c.central_after);
  EXPECT_EQ(bytes_of(s.st, "INVENTOR.RND"), want_items);
  // The block is checked apart from the files because the answer reaches it at once: after
  // "Y{Esc}" it holds "Y" although neither file has changed.
  EXPECT_EQ(res.block.central_warehouse, c.block_after);
}

// In YesWithAListedDivision, Y answers the question, 02 is entered as the division and the last Y
// confirms, so the flag goes from N to Y and the header from 01 to 02. Replacing that last Y by N
// leaves both files alone. With a blank flag, two Enters accept the offered Y and 01. Division 99
// is not in the list, so the field has to be filled in again before the confirmation is reached.
INSTANTIATE_TEST_SUITE_P(
    Zqtl, CentralWarehouse,
    ::testing::Values(
        WarehouseCase{"OneDivisionForcesNo", {"01"}, 'Y', " ", 'N', "", "N"},
        WarehouseCase{"EmptySysparamWritesNothing", {}, 0, " ", 0, "", "N"},
        WarehouseCase{"AnswerNoKeepsTheCentralDivision", {"01", "02"}, 'Y', "NY", 'N', "", "N"},
        WarehouseCase{"YesWithAListedDivision", {"01", "02"}, 'N', "Y{Tab}02{Enter}Y", 'Y', "02", "Y"},
        WarehouseCase{"BlankFlagStartsAsYes", {"01", "02"}, ' ', "{Enter}{Enter}Y", 'Y', "01", "Y"},
        WarehouseCase{"UnlistedDivisionAskedAgain", {"01", "02"}, 'N', "Y{Tab}99{Enter}{Tab}02{Enter}Y", 'Y', "02", "Y"},
        WarehouseCase{"MovementKeyAskedAgain", {"01", "02"}, 'N', "Y{Tab}9{Down}{Tab}02{Enter}Y", 'Y', "02", "Y"},
        WarehouseCase{"EscAfterTheAnswerKeepsIt", {"01", "02"}, 'N', "Y{Esc}", 0, "", "Y"},
        WarehouseCase{"NotConfirmedWritesNothing", {"01", "02"}, 'N', "Y{Tab}02{Enter}N", 0, "", "Y"},
        WarehouseCase{"EscAtTheAnswer", {"01", "02"}, 'N', "{Esc}", 0, "", "N"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(ZqtlCentralWarehouse, AnItemAddedElsewhereWhileTheQuestionsAreOpenIsKept) {
  Session s;
  write_files(s, {"01", "02"});
  // The index has to agree with the two items in records 2 and 3, and the overflow file has to
  // exist, before the other process can add its item.
  write_index(s.st, "INDEX.RND", {entry("A", "01", 2), entry("B", "01", 3)});
  write_host_file(s.st.data_file("INOVER.RND"), "");
  // Before the confirmation is read another process adds an item through item maintenance.
  s.st.hooked.at = 6;  // "2", "Y", Tab, "0", "2", Enter, then the confirmation
  s.st.hooked.hook = [&] { EXPECT_TRUE(AddItemInAnotherProcess(s.st, "NEW1", "ELSEWHERE")); };
  const RunResult res = s.run("2Y{Tab}02{Enter}YM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  const InventoryHeader h = header_of(s.st);
  // A header written back from a copy read before the questions would return the count to 2 and
  // lose the new item.
  EXPECT_EQ(h.item_count, 3);
  EXPECT_EQ(h.central_division, "02");
  // Record 1 is the header and A and B fill records 2 and 3, so the added item lands in record 4.
  // Padding both sides makes the comparison independent of trailing blanks.
  EXPECT_EQ(PadRight(item_at(s.st, 4).product_code, 12), PadRight("NEW1", 12));
}

// ---- Entry 3 ----

struct SwitchCase {
  const char* name;
  bool register_site;
  const char* before;  // bytes 10-13 of the header: multiplier, alias, grid, bar coding
  const char* type_before;
  const char* keys;    // after the menu's "3"
  // May be shorter than four characters: "NYY" replaces bytes 10 to 12 and leaves byte 13 expected
  // as it was, which a site using the grid needs because its grid data lies there.
  const char* after;   // bytes 10-13 expected
  const char* type_after;
  bool bar_offered;
  bool type_window;
  bool items_cleared;  // multiplier_priced "N" in every item
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class FeatureSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(FeatureSwitches, ChangesOnlyTheSwitchesAnswered) {
  const SwitchCase& c = GetParam();
  Session s;
  write_files(s, {"01"});
  // Without this file the site counts as a grid site.
  if (c.register_site) write_host_file(s.st.data_file("SITE.INI"), "serial form = register\n");
  InventoryHeader h = header();
  h.central_division = "01";
  h.reserved = std::string(233, 'r');
  h.price_multiplier_on = std::string(1, c.before[0]);
  h.vendor_code_alias_on = std::string(1, c.before[1]);
  h.serial_grid_on = std::string(1, c.before[2]);
  // Grid size and bar coding share the same header bytes, so only one of them can be set up. The
  // 'g' and 'x' fillers expose a write beyond the fields in use.
  if (c.before[2] == 'Y' && !c.register_site) {
    set_grid_size(h, 12, 8);
    h.overlaid.replace(4, 6, "gggggg");
  } else {
    set_bar_coding(h, std::string(1, c.before[3]), c.type_before);
    h.overlaid[9] = 'x';
  }
  std::vector<ItemRecord> items = {item("A"), item("B"), item("C")};
  for (ItemRecord& it : items) it.multiplier_priced = "Y";
  // The deleted item still carries "Y", which shows that clearing covers deleted records too.
  items[1].product_code = kDeletedProductCode;
  write_items(s.st, h, items);
  const std::string before = bytes_of(s.st, "INVENTOR.RND");

  const RunResult res = s.run(std::string("3") + c.keys + "M");
  ASSERT_FALSE(s.exhausted) << s.st.dump();

  std::string want = before;
  want.replace(10, std::string(c.after).size(), c.after);
  // An empty type_after means that bytes 14 to 21, the bar-code type, must stay as they were.
  if (*c.type_after) want.replace(14, 8, c.type_after);
  if (c.items_cleared)
    for (int k = 2; k <= 4; ++k) want[static_cast<size_t>(k - 1) * kItemRecordLength + 237] = 'N';
  EXPECT_EQ(bytes_of(s.st, "INVENTOR.RND"), want);
  EXPECT_EQ(s.shown("Bar-coding feature is"), c.bar_offered);
  EXPECT_EQ(s.shown("Bar-code Type"), c.type_window);
}

// An answer of Y flips a switch: "YN" turns the multiplier off when it was on and on when it was
// off, but only turning it off clears the items. In "NYY2" the multiplier is left alone, the alias
// and then bar coding are turned on, and 2 picks CODE-39. Bar coding is offered only while the
// alias is on and the grid is not in use. A register site always ends with the grid switch at N,
// even when both answers are N, while a grid site keeps its Y or blank.
INSTANTIATE_TEST_SUITE_P(
    Zqtl, FeatureSwitches,
    ::testing::Values(
        SwitchCase{"AllNoWritesOnlyTheGridSwitch", true, "NNYN", "UPCA    ", "NN", "NNNN", "", false, false, false},
        SwitchCase{"CancellingTheMultiplierClearsEveryItem", true, "YNNN", "UPCA    ", "YN", "NNNN", "", false, false, true},
        SwitchCase{"ActivatingTheMultiplierChangesNoItem", true, "NNNN", "UPCA    ", "YN", "YNNN", "", false, false, false},
        SwitchCase{"ActivatingBarCodingAsksTheType", true, "NNNN", "UPCA    ", "NYY2", "NYNY", "CODE-39 ", true, true, false},
        SwitchCase{"KeepingBarCodingShowsTheTypeWindow", true, "NYNY", "INT2OF5 ", "NNN{Esc}", "NYNY", "", true, true, false},
        SwitchCase{"ANewTypeAloneIsWritten", true, "NYNY", "INT2OF5 ", "NNN4", "NYNY", "CODABAR ", true, true, false},
        SwitchCase{"CancellingTheAliasHidesBarCoding", true, "NYNY", "CODE-39 ", "NY", "NNNY", "", false, false, false},
        SwitchCase{"MultiplierThenAliasKeepTheOtherFields", true, "YNNN", "UPCA    ", "YYN", "NYNN", "", true, false, true},
        SwitchCase{"GridSiteKeepsTheGridAndOffersNoBarCoding", false, "NYYN", "", "NN", "NYY", "", false, false, false},
        SwitchCase{"GridSiteWithTheGridOffKeepsItsSwitch", false, "NY N", "UPCA    ", "NNY1", "NY Y", "UPCA    ", true, true, false}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

}  // namespace
}  // namespace cvx::zqtl_test
