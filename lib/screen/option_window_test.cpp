/*
 * Tests the option window by typing key scripts at a test station and reading back its screen
 * memory, its bells and the returned result. The fixture fills the screen with dots and opens
 * windows titled "Pick one" at row 3, column 10, unless a test moves them. A window's looks are
 * checked by letting the key script run out while it waits, which leaves it on the screen. Tables
 * of parameters cover the corner correction, the bar's movement and the keys that end the window.
 */
#include "lib/screen/option_window.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using testing_support::ch;

struct OptionWindow : ::testing::Test {
  // The block and the station must be declared before r, since members are built in order of
  // declaration and r is constructed from both.
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQTX"};

  void SetUp() override {
    // Dots in attribute 0x17 make cells that the window did not touch easy to tell from its
    // blanks.
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) st.screen_mem.set_cell(row, col, Cell{'.', 0x17});
  }
  static std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("Option " + std::to_string(i));
    return v;
  }
  PickOptionsIn window(std::vector<std::string> options, std::string answer = "") {
    PickOptionsIn in;
    in.row = 3;
    in.column = 10;
    in.title = "Pick one";
    // The count is read before the options are moved away on the next line.
    in.count = static_cast<int>(options.size());
    in.options = std::move(options);
    in.answer = std::move(answer);
    return in;
  }
  // Opens the window with no key to read: the screen as it is while the window waits.
  void open_and_wait(const PickOptionsIn& in) { EXPECT_THROW(PickOptions(r, in), ScriptExhausted); }
};

TEST_F(OptionWindow, TwelveOptionsInNumberModeShowTenAndZeroPicksTheTenth) {
  // All 12 options are passed in, and number mode cuts them to 10.
  PickOptionsIn in = window(numbered(12));
  open_and_wait(in);
  // Width: "Option 10" + 8 = 17, from column 10 to 26.
  EXPECT_EQ(st.row(3).substr(9, 17), ch(201) + std::string(15, char(205)) + ch(187));
  // The title margin is (17 - 1 - 8) / 2 = 4 blanks, and 3 more fill the inner width of 15.
  // Strings count from 0, so column 10 is at index 9.
  EXPECT_EQ(st.row(4).substr(9, 17), ch(186) + "    Pick one   " + ch(186));
  EXPECT_EQ(st.screen_mem.cell(4, 12).attr, make_attr(cb.colour_bar_fg, cb.colour_bar_bg));
  EXPECT_EQ(st.row(5).substr(9, 17), ch(199) + std::string(15, char(196)) + ch(182));
  EXPECT_EQ(st.row(6).substr(9, 17), ch(186) + "  1. Option 1  " + ch(186));
  EXPECT_EQ(st.row(15).substr(9, 17), ch(186) + "  0. Option 10 " + ch(186));
  // Three rows above the options and ten options put the bottom border on row 3 + 3 + 10 = 16.
  EXPECT_EQ(st.row(16).substr(9, 17), ch(200) + std::string(15, char(205)) + ch(188));
  EXPECT_EQ(st.row(17).substr(9, 1), ".");  // no eleventh option
  // The bar on option 1 in colour_input on background 8; the others colour_text.
  EXPECT_EQ(st.screen_mem.cell(6, 12).attr, make_attr(cb.colour_input, 8));
  EXPECT_EQ(st.screen_mem.cell(7, 12).attr, make_attr(cb.colour_text, 8));
  EXPECT_EQ(st.screen_mem.cell(3, 10).attr, make_attr(cb.colour_message, 8));
  // Shadow: one column right, one row below.
  EXPECT_EQ(st.screen_mem.cell(4, 27).ch, 176);
  EXPECT_EQ(st.screen_mem.cell(16, 27).ch, 176);
  EXPECT_EQ(st.row(17).substr(10, 17), std::string(17, char(176)));
  // The shadow does not reach the top border's row.
  EXPECT_EQ(st.screen_mem.cell(3, 27).ch, '.');
  EXPECT_EQ(cb.colour_background, 8);

  // The exception left PickOptions before its closing steps, so the background is set back by
  // hand; otherwise the next call would take 8 as the colour to restore.
  cb.colour_background = 1;
  // The first window is still on the screen, so the second call has to bring back that picture and
  // not the dots.
  const Screen::Memory before = st.screen_mem.memory();
  st.type("0");
  PickOptionsOut out = PickOptions(r, in);
  EXPECT_EQ(out.choice, 10);
  EXPECT_EQ(out.answer, "");
  EXPECT_EQ(out.count, 10);
  EXPECT_EQ(cb.colour_background, 1);
  EXPECT_EQ(st.screen_mem.memory(), before);
  EXPECT_EQ(st.screen_mem.fg(), cb.colour_text);
  EXPECT_EQ(st.screen_mem.bg(), 1);
}

struct CornerCase {
  int row, column, count;
  int want_row, want_column;
};
// GoogleTest finds PrintTo through the type's namespace and uses it to print a parameter.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << testing_names::Name(0, "at", c.row, c.column, "count", c.count).substr(2); }
class OptionCorners : public OptionWindow, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(OptionCorners, AreCorrected) {
  const CornerCase& c = GetParam();
  // The width is "Option 3" with 8 characters + 8, and the height is 3 + 4 + 1 = 8.
  PickOptionsIn in = window(numbered(c.count));  // width 16, height count + 5
  in.row = c.row;
  in.column = c.column;
  st.type("{Enter}");
  PickOptionsOut out = PickOptions(r, in);
  EXPECT_EQ(out.row, c.want_row);
  EXPECT_EQ(out.column, c.want_column);
}
// The table checks both sides of each limit: row 16 is kept and 17 becomes 15, column 63 is kept
// and 64 becomes 60. Row 0 and column 0 lie below the range and are corrected in the same way,
// while column 1 moves just to 2.
INSTANTIATE_TEST_SUITE_P(Table, OptionCorners,
                         ::testing::Values(CornerCase{0, 10, 3, 23 - 8, 10}, CornerCase{17, 10, 3, 23 - 8, 10},
                                           CornerCase{16, 10, 3, 16, 10}, CornerCase{5, 1, 3, 5, 2},
                                           CornerCase{5, 0, 3, 5, 76 - 16}, CornerCase{5, 64, 3, 5, 76 - 16},
                                           CornerCase{5, 63, 3, 5, 63}),
    [](const auto& i) { return testing_names::Name(i.index, "at", i.param.row, i.param.column, "count", i.param.count); });

struct NavCase {
  const char* keys;
  int choice;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << testing_names::Name(0, c.keys, "choice", c.choice).substr(2); }
class OptionBar : public OptionWindow, public ::testing::WithParamInterface<NavCase> {};

TEST_P(OptionBar, MovesAndWraps) {
  st.type(GetParam().keys);
  EXPECT_EQ(PickOptions(r, window(numbered(4))).choice, GetParam().choice);
}
// Up from option 1 wraps to 4, and four times down comes back to 1. The digit 3 picks its option
// at once, without Enter.
INSTANTIATE_TEST_SUITE_P(Table, OptionBar,
                         ::testing::Values(NavCase{"{Enter}", 1}, NavCase{"{Up}{Enter}", 4},
                                           NavCase{"{Down}{Down}{Down}{Down}{Enter}", 1},
                                           NavCase{"{Up}{Down}{Down}{Enter}", 2}, NavCase{"3", 3}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.keys, "choice", i.param.choice); });

// The bar starts on 3, so one step down reaches the last option without wrapping.
TEST_F(OptionWindow, StartsWithTheBarOnTheChoice) {
  PickOptionsIn in = window(numbered(4));
  in.choice = 3;
  st.type("{Down}{Enter}");
  EXPECT_EQ(PickOptions(r, in).choice, 4);
}

TEST_F(OptionWindow, OtherKeysBeepAndLeaveTheWindowOpen) {
  // Three keys ring the bell: x is no digit, 5 is beyond the four options, and F9 has no use here.
  // The bar then moves from 1 to 2.
  st.type("x5{F9}{Down}{Enter}");
  PickOptionsOut out = PickOptions(r, window(numbered(4)));
  EXPECT_EQ(st.keyboard.bells(), 3);
  EXPECT_EQ(out.choice, 2);
}

struct EndCase {
  const char* answer;
  const char* keys;
  const char* ending_key;  // the answer afterwards, as a key script
  int choice;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << testing_names::Name(0, "answer", c.answer, c.keys).substr(2); }
class OptionEndings : public OptionWindow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OptionEndings, ReturnTheKeyAndChoice) {
  const EndCase& c = GetParam();
  st.type(c.keys);
  PickOptionsOut out = PickOptions(r, window({"Add", "Change", "Delete"}, c.answer));
  // The expected ending is written as a key script and translated here, with an empty one standing
  // for a chosen option.
  const std::string want = std::string(c.ending_key) == "" ? "" : parse_keys(c.ending_key)[0];
  // The window turns Esc into the block's exit key, so that is what comes back.
  EXPECT_EQ(out.answer, want == key::kEsc ? cb.key_exit : want);
  EXPECT_EQ(out.choice, c.choice);
}
// In letter mode "C" picks the third option, Delete, by position; in first-letter mode "c" picks
// Change, the second. In "+/-" mode Left wraps from 1 to 3, and Up then ends the window with
// choice 3. In number mode, the page and function keys give 0 even after the bar has moved.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionEndings,
    ::testing::Values(EndCase{"", "{Esc}", "{Esc}", 0}, EndCase{"", "{F10}", "{F10}", 0},
                      EndCase{"", "{Down}{PgDn}", "{PgDn}", 0}, EndCase{"", "{F1}", "{F1}", 0},
                      EndCase{"", "{Home}", "{Home}", 0}, EndCase{"A", "b", "", 2}, EndCase{"A", "C", "", 3},
                      EndCase{"ABC)", "d", "", 3}, EndCase{"ABC)", "c", "", 2},
                      EndCase{"+/-", "{Right}{Down}", "{Down}", 2}, EndCase{"+/-", "{Left}{Up}", "{Up}", 3},
                      EndCase{"+/-", "{Left}{Enter}", "", 3}, EndCase{"+/-", "{F2}", "{F2}", 1}),
    [](const auto& i) { return testing_names::Name(i.index, "answer", i.param.answer, i.param.keys); });

// With the top border on row 3, the first option is on row 6 and the second on row 7. The title,
// at 8 characters, sets the width in both windows: 16 with labels and 13 without.
TEST_F(OptionWindow, LetterAndFirstLetterModesLabelTheLines) {
  open_and_wait(window({"Add", "Change"}, "A"));
  EXPECT_EQ(st.row(7).substr(9, 16), ch(186) + "  B. Change   " + ch(186));
  open_and_wait(window({"Add", "Change"}, "ABC)"));
  // First-letter mode: width "Pick one" + 5 = 13, no label.
  EXPECT_EQ(st.row(7).substr(9, 13), ch(186) + "  Change   " + ch(186));
}

// Option 1 is on row 6, the separator on 7, options 2 and 3 on 8 and 9, and the bottom border on
// 10.
TEST_F(OptionWindow, SeparatorAboveTheAskedOption) {
  open_and_wait(window(numbered(3), "2"));
  EXPECT_EQ(st.row(6).substr(10, 11), "  1. Option");
  EXPECT_EQ(st.row(7).substr(9, 16), ch(199) + std::string(14, char(196)) + ch(182));
  EXPECT_EQ(st.row(8).substr(10, 11), "  2. Option");
  EXPECT_EQ(st.row(10).substr(9, 1), ch(200));
}

TEST_F(OptionWindow, CheckListTogglesMarksAndEndsOnTheLastOption) {
  PickOptionsIn in = window({"Totals [ ]", "Costs  [*]", "Continue"}, "A");
  in.row = 5;
  in.column = 20;
  // The input is not changed by the call, so the second run below starts from the same marks.
  open_and_wait(in);
  // The help text starts 6 columns right of the window's corner: 20 + 6 = 26, index 25.
  EXPECT_EQ(st.row(25).substr(25, 39), "Press <space> to toggle 'on' and 'off'.");
  EXPECT_EQ(st.screen_mem.cell(25, 26).attr, make_attr(cb.colour_foreground, 8));

  // Enter switches option 1 on, Esc on option 2 does nothing, space switches it off.
  st.type("{Enter}{Esc}{Space}{Enter}");
  PickOptionsOut out = PickOptions(r, in);
  EXPECT_EQ(out.options, (std::vector<std::string>{"Totals [*]", "Costs  [ ]", "Continue"}));
  EXPECT_EQ(out.choice, 3);
  EXPECT_EQ(out.answer, cb.key_exit);
  EXPECT_EQ(st.row(25).substr(25, 40), std::string(40, ' '));
}

TEST_F(OptionWindow, EscOnTheLastOptionOfACheckListEndsIt) {
  // Up wraps from the first option to the last, where Esc is accepted.
  st.type("{Up}{Esc}");
  PickOptionsOut out = PickOptions(r, window({"Totals [ ]", "Done"}, "A"));
  EXPECT_EQ(out.choice, 2);
  EXPECT_EQ(out.answer, cb.key_exit);
}

TEST_F(OptionWindow, MonochromeBarUsesTheBarColours) {
  // The setting is read when the window opens, so it has to be changed first.
  cb.colour_display = 0;
  open_and_wait(window(numbered(2)));
  EXPECT_EQ(st.screen_mem.cell(6, 12).attr, make_attr(cb.colour_bar_fg, cb.colour_bar_bg));
}

TEST_F(OptionWindow, ShellKeyKeepsTheWindowOpen) {
  // The digit is read after the shell call returns, which shows that the key loop carried on.
  st.type("{F6}2");
  EXPECT_EQ(PickOptions(r, window(numbered(3))).choice, 2);
  EXPECT_EQ(st.fake_shell.calls.size(), 1u);
}

}  // namespace
}  // namespace cvx
