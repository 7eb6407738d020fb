/*
 * Drives BrowseWindow with scripted keystrokes over small item files and checks either the screen
 * it draws or the result it returns. Tests write their items first, then build the window's input
 * from the resulting counts. From there they go one of two ways: leave_open lets the keys run out
 * so that the drawn window can be read cell by cell, while the others queue keys ending in Enter
 * or Esc and inspect the returned struct. Paging, end-of-list turns and filter patterns run as
 * parameter tables over the same fixture.
 */
#include "lib/screen/browse_window.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/screen/code_lookup_test_support.h"

namespace cvx {
namespace {

using testing_support::Item;

// Window at row 3, column 10: 57 columns wide; list lines from row 6, keys at column 14, the
// description at 27, the division at 63, the cursor mark at 11.
constexpr int kFirstLine = 6, kKeyCol = 14, kDescCol = 27, kDvCol = 63, kMarkCol = 11;

struct Browse : ::testing::Test, testing_support::ItemFiles {
  BrowseWindowIn input(const std::string& pattern = "01") {
    BrowseWindowIn in;
    in.top_row = 3;
    in.left_column = 10;
    in.lines = 8;
    in.layout = product_layout(pattern);
    in.index_file = testing_support::kIndex;
    in.key_length = 12;
    in.rest_length = 2;
    in.overflow_list = &overflow;
    // Both counts are read at the moment of the call, so write_items has to run before input();
    // otherwise the window would be told to step through the entries of an earlier state.
    in.index_entries = index_count;
    in.list_entries = static_cast<int>(overflow.size());
    in.file_a = testing_support::kInventor;
    in.column_a_offset = 14;
    // 35 columns from screen column 27 end at 61, which leaves one blank column before the
    // division at 63.
    in.column_a_width = 35;
    in.upper_case = -1;
    return in;
  }
  // Runs the window on the keys and leaves it open on the screen when they run out.
  void leave_open(const BrowseWindowIn& in, const std::string& keys) {
    st.type(keys);
    // The exception is the expected way out: it shows that the window was still waiting for a key.
    // A script that closes the window by a choice or Esc makes this expectation fail.
    EXPECT_THROW(BrowseWindow(r, in), ScriptExhausted);
  }
  std::string line_key(int line) { return screen(kFirstLine + line - 1, kKeyCol, 12); }
  std::string trimmed_line_key(int line) {
    std::string k = line_key(line);
    // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return k.substr(0, k.find_last_not_of(' ') + 1);
  }
  int cursor_line(int lines) {
    for (int i = 1; i <= lines; ++i)
      if (st.screen_mem.cell(kFirstLine + i - 1, kMarkCol).ch == 16) return i;
    return 0;
  }
  std::vector<std::string> page(int lines) {
    std::vector<std::string> v;
    for (int i = 1; i <= lines; ++i) v.push_back(trimmed_line_key(i));
    return v;
  }
  // Both ends are included and numbers below 10 get a zero: codes(9, 11) gives A09, A10, A11. That
  // keeps text order equal to number order up to 99.
  static std::vector<std::string> codes(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back((i < 10 ? "A0" : "A") + std::to_string(i));
    return v;
  }
};

TEST_F(Browse, ThreeEntriesOpenNoWindow) {
  write_items(numbered(3));
  const std::string before = st.dump();
  BrowseWindowOut out = BrowseWindow(r, input());
  EXPECT_EQ(out.lines, 3);
  EXPECT_FALSE(out.from_file);
  EXPECT_FALSE(out.from_list);
  EXPECT_EQ(st.dump(), before);
}

// The input asks for 8 lines, but ten entries get a ten-line window instead of pages: rows 6 to 15
// hold the list, 16 the separator, 17 the prompt and 18 the bottom frame.
TEST_F(Browse, TenEntriesAreShownWholeWithHeadingsAndPrompt) {
  write_items(numbered(10));
  leave_open(input(), "");
  EXPECT_EQ(page(10), codes(1, 10));
  EXPECT_EQ(screen(kFirstLine, kDescCol, 6), "Item 1");
  EXPECT_EQ(screen(kFirstLine + 9, kDvCol, 2), "01");
  EXPECT_EQ(cursor_line(10), 1);
  // Letter-spaced and centred, an exact half of the spare room going to the even neighbour.
  EXPECT_EQ(screen(4, kKeyCol, 12), "  C o d e   ");
  // Eleven letters with ten gaps take 21 of 35 columns, and the spare 14 split evenly into 7 and
  // 7. "Code" takes 7 of 12, so its spare 5 becomes 2 before and 3 after.
  EXPECT_EQ(screen(4, kDescCol, 35), std::string(7, ' ') + "D e s c r i p t i o n" + std::string(7, ' '));
  EXPECT_EQ(screen(4, kDvCol, 2), "Dv");
  // Prompt row below the ten lines and the separator; the field shows the cursor line's key.
  EXPECT_EQ(screen(17, kKeyCol, 21), "Enter inventory code?");
  // The prompt's 21 characters end at column 34, so the field starts at 36 after a blank;
  // asterisks fill the rest of its 12 places.
  EXPECT_EQ(screen(17, 36, 12), "A01*********");
  EXPECT_EQ(st.screen_mem.cell(3, 10).ch, 218);
  EXPECT_EQ(st.screen_mem.cell(19, 11).ch, 176);  // shadow below the bottom frame on row 18
  EXPECT_EQ(cb.colour_background, 8);
}

TEST_F(Browse, ShortHeadingIsCentredOnTheEvenSide) {
  write_items(numbered(5));
  BrowseWindowIn in = input();
  in.layout.heading_key = "Cod";
  leave_open(in, "");
  // "C o d" takes 5 of 12 columns; half of the spare 7 is 3.5, which goes to the even 4 on the
  // left and leaves 3 on the right.
  EXPECT_EQ(screen(4, kKeyCol, 12), "    C o d   ");
}

TEST_F(Browse, EnterOnTheUnchangedFieldChoosesTheCursorLineAndRestoresTheScreen) {
  write_items(numbered(10));
  // Parks the cursor away from the window's own fields, so that the position checks below fail if
  // the window doesn't put it back.
  st.screen_mem.locate(20, 5);
  const std::string before = st.dump();
  const int background = cb.colour_background;
  st.type("{Down}{Down}{Enter}");
  BrowseWindowOut out = BrowseWindow(r, input());
  EXPECT_TRUE(out.from_file);
  EXPECT_EQ(out.key_text, "A03         ");
  // Two steps down from A01 reach A03. The key comes back padded to the full 12 characters, and
  // the record pointer is one above the item's number.
  EXPECT_EQ(out.record_pointer, 4);
  EXPECT_EQ(out.lines, 10);
  EXPECT_EQ(st.dump(), before);
  EXPECT_EQ(cb.colour_background, background);
  EXPECT_EQ(st.screen_mem.cursor_row(), 20);
  EXPECT_EQ(st.screen_mem.cursor_col(), 5);
  EXPECT_FALSE(st.screen_mem.cursor_visible());
}

TEST_F(Browse, EscKeepsTheCursorLine) {
  write_items(numbered(10));
  st.type("{Down}{Esc}");
  BrowseWindowOut out = BrowseWindow(r, input());
  EXPECT_EQ(out.key_text, "A02         ");
  EXPECT_EQ(out.exit_key, cb.key_exit);
  // from_file is true after Esc as well as after a choice, so a caller has to look at exit_key to
  // tell the two apart.
  EXPECT_TRUE(out.from_file);  // as the last step left it
}

TEST_F(Browse, BlankAnswerWithTheEmptyAnswerFlagChoosesNothing) {
  write_items(numbered(10));
  BrowseWindowIn in = input();
  in.empty_answer = -1;
  // Tab empties the field, which had been showing the cursor line's key; Enter without it would
  // choose A01.
  st.type("{Tab}{Enter}");
  BrowseWindowOut out = BrowseWindow(r, in);
  EXPECT_FALSE(out.from_file);
  EXPECT_FALSE(out.from_list);
  EXPECT_EQ(out.file_position, 0);
  EXPECT_EQ(out.list_position, 0);
  EXPECT_EQ(out.key_text, std::string(12, ' '));
}

TEST_F(Browse, BlankAnswerWithoutTheFlagDoesNothing) {
  write_items(numbered(10));
  leave_open(input(), "{Down}{Tab}{Enter}");
  EXPECT_EQ(cursor_line(10), 2);
}

TEST_F(Browse, WindowIsMovedOntoTheScreen) {
  write_items(numbered(20));
  BrowseWindowIn in = input();
  struct Case {
    int top, left, want_top, want_left;
  };
  // Each pass closes its window with Esc before the next opens. At column 30 the 57 columns would
  // reach column 86, while from 19 they end at 75. Row 0 also ends up at 9, the same row as the
  // request for 12.
  for (Case c : {Case{0, 1, 9, 2}, Case{12, 30, 9, 19}, Case{3, 10, 3, 10}}) {
    in.top_row = c.top;
    in.left_column = c.left;
    st.type("{Esc}");
    BrowseWindowOut out = BrowseWindow(r, in);
    EXPECT_EQ(out.top_row, c.want_top) << c.top;
    EXPECT_EQ(out.left_column, c.want_left) << c.left;
  }
}

struct PagingCase {
  const char* keys;
  int first, last;  // of the page shown
  int cursor;       // the cursor line
};

// GoogleTest finds this overload by argument type and uses it to print the parameter. The name is
// built with a fixed index 0, and substr drops its first two characters.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << testing_names::Name(0, c.keys, "page", c.first, "line", c.cursor).substr(2); }
class BrowsePaging : public Browse, public ::testing::WithParamInterface<PagingCase> {};

// Twenty entries in an eight-line window.
TEST_P(BrowsePaging, ShowsFullPages) {
  write_items(numbered(20));
  const PagingCase& c = GetParam();
  leave_open(input(), c.keys);
  EXPECT_EQ(page(8), codes(c.first, c.last)) << c.keys;
  EXPECT_EQ(cursor_line(8), c.cursor) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowsePaging,
    ::testing::Values(PagingCase{"", 1, 8, 1}, PagingCase{"{PgDn}", 9, 16, 1},
                      // Past the end the last full page stays, and the cursor with its entry.
                      PagingCase{"{PgDn}{PgDn}", 13, 20, 1}, PagingCase{"{PgDn}{PgDn}{Down}{Down}{PgDn}", 13, 20, 3},
                      PagingCase{"{End}", 13, 20, 8}, PagingCase{"{End}{Down}", 13, 20, 8},
                      PagingCase{"{Down}{PgUp}", 1, 8, 2}, PagingCase{"{Up}", 1, 8, 1},
                      PagingCase{"{PgDn}{Up}", 1, 8, 8}, PagingCase{"{PgDn}{PgUp}", 1, 8, 8},
                      PagingCase{"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 9, 16, 1},
                      PagingCase{"{End}{Home}", 1, 8, 1}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.keys, "page", i.param.first, "line", i.param.cursor); });

struct TurnCase {
  const char* name;
  const char* key_text;  // where the window opens
  const char* keys;
  int first, last;  // of the page shown
  int cursor;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class BrowseTurns : public Browse, public ::testing::WithParamInterface<std::tuple<TurnCase, bool>> {};

// Down on the last line or Up on line 1 where the next page runs into an end of the list: the
// cursor on the entry after (before) the one it was on; on the last (first) entry page and cursor
// stay. Between the listed items, when asked for: another division's items (filtered out) and dead
// index entries.
TEST_P(BrowseTurns, CursorMovesOnToTheNextEntry) {
  const auto& [c, others] = GetParam();
  std::vector<Item> items = numbered(25);
  if (others)
    for (int i = 1; i <= 25; ++i) {
      const std::string code = (i < 10 ? "A0" : "A") + std::to_string(i);
      // The suffixes X and Y sort these items right behind their numbered code, so A01X and A01Y
      // fall between A01 and A02. The expected page and cursor are the same with and without them.
      items.push_back({code + "X", "02", "Other division"});
      items.push_back({"-" + code + "Y", "01", "Dead entry"});
    }
  write_items(items);
  BrowseWindowIn in = input();
  in.key_text = c.key_text;
  leave_open(in, c.keys);
  EXPECT_EQ(page(8), codes(c.first, c.last));
  EXPECT_EQ(cursor_line(8), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BrowseTurns,
    ::testing::Combine(
        ::testing::Values(
            TurnCase{"down_at_the_end", "A17", "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 18, 25, 8},
            TurnCase{"down_on_the_last_entry_stays", "A17",
                     "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 18, 25, 8},
            TurnCase{"down_after_page_down", "", "{PgDn}{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 18,
                     25, 8},
            TurnCase{"up_at_the_start", "A03", "{Up}", 1, 8, 2},
            TurnCase{"up_to_the_first_entry", "A02", "{Up}", 1, 8, 1},
            TurnCase{"up_on_the_first_entry_stays", "A02", "{Up}{Up}", 1, 8, 1},
            TurnCase{"up_without_a_turn", "A12", "{Up}", 4, 11, 8}),
        ::testing::Bool()),
    [](const auto& info) {
      // Combine runs each case with both values of the flag, and the suffix keeps the two test
      // names distinct.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_among_others_and_dead" : "");
    });

TEST_F(Browse, OverflowListEntriesMergeInKeyOrderBothWays) {
  // The odd codes live in the overflow list, the even ones in the index.
  std::vector<Item> items = numbered(30);
  // The step of 2 starts at index 0, which holds A01, so the odd codes get the plus sign.
  for (size_t i = 0; i < items.size(); i += 2) items[i].code = "+" + items[i].code;
  write_items(items);
  // Stops the test if the marked items did not reach the overflow list, since the pages below
  // would then prove nothing about merging.
  ASSERT_EQ(overflow.size(), 15u);
  struct Case {
    const char* keys;
    int first;
  };
  for (Case c : {Case{"{PgDn}", 9}, Case{"{PgDn}{PgDn}", 17}, Case{"{PgDn}{PgDn}{PgUp}", 9},
                 Case{"{PgDn}{PgDn}{Up}", 9}, Case{"{End}{PgUp}", 15}, Case{"{End}{PgUp}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}", 7},
                 Case{"{PgDn}{PgDn}{PgUp}{PgDn}", 17}}) {
    leave_open(input(), c.keys);
    EXPECT_EQ(page(8), codes(c.first, c.first + 7)) << c.keys;
  }
  st.type("{Down}{Enter}");
  BrowseWindowOut out = BrowseWindow(r, input());
  EXPECT_TRUE(out.from_file);
  EXPECT_EQ(out.key_text, "A02         ");
  st.type("{Enter}");
  out = BrowseWindow(r, input());
  EXPECT_TRUE(out.from_list);
  EXPECT_EQ(out.record_pointer, 2);
}

struct FilterCase {
  const char* pattern;
  int lines;
  char first_digit;  // of every division shown; 0: any
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << testing_names::Name(0, "pattern", c.pattern, "lines", c.lines).substr(2); }
class BrowseFilter : public Browse, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(BrowseFilter, ListsTheMatchingDivisions) {
  std::vector<Item> items;
  // Three codes in four divisions make 12 entries with each code repeated four times. "0?" matches
  // 01 and 02 and "?2" matches 02 and 12, hence 6 each; "11" leaves 3 and "21" none.
  for (const char* dv : {"01", "02", "11", "12"})
    for (int i = 1; i <= 3; ++i) items.push_back({"C" + std::to_string(i), dv, std::string("Div ") + dv});
  write_items(items);
  const FilterCase& c = GetParam();
  // Below four entries no window opens, so the call returns by itself with the count and needs no
  // keys.
  if (c.lines < 4) {
    BrowseWindowOut out = BrowseWindow(r, input(c.pattern));
    EXPECT_EQ(out.lines, c.lines);
    return;
  }
  leave_open(input(c.pattern), "");
  for (int i = 1; i <= c.lines; ++i) {
    std::string dv = screen(kFirstLine + i - 1, kDvCol, 2);
    if (c.first_digit) {
      EXPECT_EQ(dv[0], c.first_digit) << c.pattern;
    }
    // The description repeats its item's division, so a line that mixes columns from two records
    // is caught.
    EXPECT_EQ(screen(kFirstLine + i - 1, kDescCol, 6), "Div " + dv);
  }
  EXPECT_EQ(screen(kFirstLine + c.lines + 1, kKeyCol, 21), "Enter inventory code?");
}

INSTANTIATE_TEST_SUITE_P(Patterns, BrowseFilter,
                         ::testing::Values(FilterCase{"??", 12, 0}, FilterCase{"0?", 6, '0'}, FilterCase{"?2", 6, 0},
                                           FilterCase{"11", 3, 0}, FilterCase{"21", 0, 0}),
    [](const auto& i) { return testing_names::Name(i.index, "pattern", i.param.pattern, "lines", i.param.lines); });

TEST_F(Browse, TypedPrefixPutsTheCursorOnTheLastEntrySharingIt) {
  std::vector<Item> items = numbered(20);
  items.push_back({"B01", "01", "Other"});
  write_items(items);
  leave_open(input(), "{Tab}A1{Enter}");
  // The page starts at the first match, A10, and the cursor goes to the last match on that page,
  // A17, even though A18 and A19 share the prefix too.
  EXPECT_EQ(page(8), codes(10, 17));
  EXPECT_EQ(cursor_line(8), 8);

  // An exact key on the page moves the cursor there; Enter then chooses it.
  st.type("{Tab}A1{Enter}{Tab}A15{Enter}{Enter}");
  BrowseWindowOut out = BrowseWindow(r, input());
  EXPECT_EQ(out.key_text, "A15         ");
  EXPECT_EQ(out.record_pointer, 16);
}

TEST_F(Browse, TypedKeyBetweenTwoLinesOfThePage) {
  write_items({{"B10", "01", ""}, {"B20", "01", ""}, {"B30", "01", ""}, {"B40", "01", ""}, {"B50", "01", ""}});
  leave_open(input(), "{Tab}B25{Enter}");
  EXPECT_EQ(trimmed_line_key(1), "B10");
  EXPECT_EQ(cursor_line(5), 2);
}

TEST_F(Browse, OpensAtTheKeyText) {
  write_items(numbered(20));
  BrowseWindowIn in = input();
  in.key_text = "A12";
  leave_open(in, "");
  // A12 can head the page because eight entries from there end at A19, within the twenty.
  EXPECT_EQ(page(8), codes(12, 19));
  EXPECT_EQ(cursor_line(8), 1);
  // Near the end the last full page comes, with the cursor on the key.
  in.key_text = "A18";
  leave_open(in, "");
  EXPECT_EQ(page(8), codes(13, 20));
  EXPECT_EQ(cursor_line(8), 6);
}

TEST_F(Browse, SameCodeInAnotherDivisionDoesNotHideTheOneAskedFor) {
  // The binary search on the 12-character code lands on either division's entry of a code.
  std::vector<Item> items;
  for (int i = 1; i <= 20; ++i) {
    std::string c = (i < 10 ? "K0" : "K") + std::to_string(i);
    items.push_back({c, "01", "one"});
    items.push_back({c, "02", "two"});
  }
  write_items(items);
  // Tries all twenty codes, since where the search lands depends on a code's place among the 40
  // entries. A landing on division 02 must still lead to the 01 entry of the same code, not to a
  // neighbouring code.
  for (int i = 1; i <= 20; ++i) {
    std::string code = (i < 10 ? "K0" : "K") + std::to_string(i);
    BrowseWindowIn in = input("01");
    in.key_text = code;
    st.type("{Enter}");
    BrowseWindowOut out = BrowseWindow(r, in);
    EXPECT_EQ(out.key_text.substr(0, 3), code);
  }
}

}  // namespace
}  // namespace cvx
