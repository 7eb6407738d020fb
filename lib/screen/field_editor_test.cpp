/*
 * Plays scripted keys into EditField on a TestStation and checks the returned value, the ending
 * key and the screen. A script that ends the field lets EditField return, which shows the final
 * state. A script that runs dry throws ScriptExhausted instead, which leaves the screen as it
 * stood while the editor waited for a key. Parameter tables cover the editing keys, the exit modes
 * and the character filters; single tests cover drawing, masking, the shell key and descriptors.
 */
#include "lib/screen/field_editor.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// `r` is built from `cb` and `st`, so it has to be declared after both.
struct FieldEditor : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};

  // Places the field at row 5, column 10, with the display width equal to the length; tests that
  // need blanks behind the field widen it themselves.
  EditFieldIn field(int length, std::string value, int exit_mode = 0) {
    EditFieldIn in;
    in.row = 5;
    in.column = 10;
    in.length = length;
    in.exit_mode = exit_mode;
    in.display_width = length;
    in.value = std::move(value);
    return in;
  }
  // The row text counts from 0, so column 10 is index 9.
  std::string on_screen(int len) { return st.row(5).substr(9, static_cast<size_t>(len)); }
  // `place` counts from 1 as in the editor: place 1 is column 10.
  uint8_t attr_at(int place) { return st.screen_mem.cell(5, 9 + place).attr; }
};

TEST_F(FieldEditor, DrawsValueWithStarFillAndClearsTheFillAtTheEnd) {
  EditFieldIn in = field(5, "AB   ");
  in.display_width = 8;
  st.screen_mem.locate(25, 1);
  st.screen_mem.print("XXXXXXXXXXXXXXXXXXXXXXXXX");
  // The row is filled with '#' so that blanks drawn by the editor can be told from columns it left
  // alone.
  for (int c = 1; c <= 80; ++c) st.screen_mem.set_cell(5, c, Cell{'#', 0x07});
  // While waiting for the first key, the field shows as drawn.
  EXPECT_THROW(EditField(r, in), ScriptExhausted);
  // Two characters, three stars up to length 5, three blanks up to width 8, then the untouched '#'
  // in column 18.
  EXPECT_EQ(st.row(5).substr(9, 9), "AB***   #");
  // The low four bits of the attribute hold the foreground colour.
  EXPECT_EQ(attr_at(1) & 0x0f, cb.colour_input);
  EXPECT_EQ(st.screen_mem.cursor_col(), 12);
  EXPECT_TRUE(st.screen_mem.cursor_visible());

  // The first call ended by exception, so this one starts afresh from the same input and only has
  // to read Enter.
  st.type("{Enter}");
  EditFieldOut out = EditField(r, in);
  EXPECT_EQ(out.value, "AB");
  EXPECT_EQ(out.exit_key, "");
  EXPECT_EQ(st.row(5).substr(9, 8), "AB      ");
  EXPECT_EQ(attr_at(1) & 0x0f, cb.colour_text);
  EXPECT_FALSE(st.screen_mem.cursor_visible());
}

struct KeyCase {
  const char* name;
  int length;
  const char* start;
  const char* keys;
  const char* value;   // returned
  const char* screen;  // the field's columns while the last key waits... or after the end
};

// Lets gtest print the case by its name; without it a failure would show the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << testing_names::Name(0, c.name).substr(2); }
class EditorKeys : public FieldEditor, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, EditValue) {
  const KeyCase& c = GetParam();
  st.type(c.keys);
  EditFieldOut out = EditField(r, field(c.length, c.start));
  EXPECT_EQ(out.value, c.value);
  EXPECT_EQ(on_screen(c.length), c.screen);
  // Keys left in the queue reveal a field that ended early even where value and screen happen to
  // match.
  EXPECT_EQ(st.keyboard.pending(), 0u) << "keys left over: the field ended too early";
}

// The cursor starts behind the value. In the first case it goes from place 5 back to 3, x and y
// overwrite "CD", and z is appended: "ABxyz". For "ABD", Left puts it on the D, Ins makes "AB D",
// and C fills the gap. The two one-character cases carry no Enter, because the accepted character
// itself ends the field; an Enter there would be left pending.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorKeys,
    ::testing::Values(
        KeyCase{"typing_overwrites_then_extends", 6, "ABCD", "{Left}{Left}xyz{Enter}", "ABxyz", "ABxyz "},
        KeyCase{"backspace_leaves_a_blank", 5, "ABC", "{Bksp}{Enter}", "AB ", "AB   "},
        KeyCase{"backspace_at_first_place", 5, "ABC", "{Left}{Left}{Left}{Bksp}{Enter}", "ABC", "ABC  "},
        KeyCase{"tab_empties_the_field", 5, "ABCDE", "{Tab}Q{Enter}", "Q", "Q    "},
        KeyCase{"right_stops_behind_the_value", 8, "AB", "{Home}{Left}{Left}{Right}{Right}{Right}{Right}z{Enter}",
                "ABz", "ABz     "},
        KeyCase{"left_stops_at_the_first_place", 5, "AB", "{Left}{Left}{Left}{Left}q{Enter}", "qB", "qB   "},
        KeyCase{"insert_before_the_last_character", 6, "ABCD", "{Left}{Left}{Left}{Ins}{Enter}", "A BCD",
                "A BCD "},
        KeyCase{"insert_on_the_last_character", 6, "ABD", "{Left}{Ins}C{Enter}", "ABCD", "ABCD  "},
        KeyCase{"insert_behind_the_value_does_nothing", 6, "ABCD", "{Ins}{Enter}", "ABCD", "ABCD  "},
        KeyCase{"insert_in_a_full_field_does_nothing", 4, "ABCD", "{Left}{Left}{Left}{Ins}{Enter}", "ABCD", "ABCD"},
        KeyCase{"delete_pulls_the_rest_left", 6, "ABCD", "{Left}{Left}{Left}{Del}{Enter}", "ACD", "ACD   "},
        KeyCase{"delete_behind_the_value_does_nothing", 6, "ABCD", "{Del}{Enter}", "ABCD", "ABCD  "},
        KeyCase{"full_field_ignores_typing", 3, "ABC", "xy{Enter}", "ABC", "ABC"},
        KeyCase{"ignored_and_unknown_keys", 5, "AB", "{F9}{F11}{#200}{#7}{Enter}", "AB", "AB   "},
        KeyCase{"exit_set_ignored_in_mode_0", 5, "AB", "{Down}{Esc}{F10}{PgUp}{Enter}", "AB", "AB   "},
        KeyCase{"value_cut_and_trailing_blanks_dropped", 4, "ABCDEFG", "{Enter}", "ABCD", "ABCD"},
        KeyCase{"one_character_field_ends_on_the_first_key", 1, "A", "b", "b", "b"},
        KeyCase{"empty_one_character_field_ends_on_the_first_key", 1, "", "z", "z", "z"}),
    [](const auto& info) { return std::string(info.param.name); });

// The script stops before the field ends, so the star is still visible where the value already
// holds a blank. The cursor is back at place 3, column 12.
TEST_F(FieldEditor, BackspaceShowsAStar) {
  st.type("{Bksp}");
  EXPECT_THROW(EditField(r, field(5, "ABC")), ScriptExhausted);
  EXPECT_EQ(on_screen(5), "AB***");
  EXPECT_EQ(st.screen_mem.cursor_col(), 12);
}

// Width 3 with length 1 gives the character and two blanks, no star. The cursor is on the
// character in column 10, not behind it.
TEST_F(FieldEditor, OneCharacterValueShowsWithoutFillAndCursorOnIt) {
  EditFieldIn in = field(1, "Y");
  in.display_width = 3;
  for (int c = 1; c <= 80; ++c) st.screen_mem.set_cell(5, c, Cell{'#', 0x07});
  EXPECT_THROW(EditField(r, in), ScriptExhausted);
  EXPECT_EQ(st.row(5).substr(9, 4), "Y  #");
  EXPECT_EQ(st.screen_mem.cursor_col(), 10);
}

// The cursor waits at the first place although the value has two characters, unlike in a drawn
// field.
TEST_F(FieldEditor, DisplayWidthZeroDrawsNothing) {
  EditFieldIn in = field(4, "AB");
  in.display_width = 0;
  EXPECT_THROW(EditField(r, in), ScriptExhausted);
  EXPECT_EQ(on_screen(4), "    ");
  EXPECT_EQ(st.screen_mem.cursor_col(), 10);
}

// `ends` tells whether `key` itself should end the field in this mode.
struct ExitCase {
  int mode;
  const char* key;
  bool ends;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << testing_names::Name(0, "mode", c.mode, c.key, c.ends ? "ends" : "stays").substr(2); }
class EditorExitModes : public FieldEditor, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(EditorExitModes, EndWithTheKey) {
  const ExitCase& c = GetParam();
  // The Enter is there to end the field when the key under test does not. One key left over
  // therefore means the tested key ended it; none means Enter did.
  st.type(std::string(c.key) + "{Enter}");
  EditFieldOut out = EditField(r, field(5, "AB", c.mode));
  std::string expected = parse_keys(c.key)[0];
  // The editor reports Esc as the configured exit key, so the expected text is translated the same
  // way.
  if (expected == key::kEsc) expected = cb.key_exit;
  EXPECT_EQ(out.exit_key, c.ends ? expected : "");
  EXPECT_EQ(st.keyboard.pending(), c.ends ? 1u : 0u);
  EXPECT_EQ(out.exit_mode, c.mode == -2 ? -1 : c.mode);
}
// In mode -1 Right merely moves the cursor and F9 is ignored, so both need the Enter; mode -2
// makes Right and Left exit keys while Down goes on working.
INSTANTIATE_TEST_SUITE_P(
    Modes, EditorExitModes,
    ::testing::Values(ExitCase{0, "{Down}", false}, ExitCase{0, "{Esc}", false}, ExitCase{-1, "{Down}", true},
                      ExitCase{-1, "{Esc}", true}, ExitCase{-1, "{Up}", true}, ExitCase{-1, "{PgDn}", true},
                      ExitCase{-1, "{End}", true}, ExitCase{-1, "{F1}", true}, ExitCase{-1, "{F2}", true},
                      ExitCase{-1, "{F3}", true}, ExitCase{-1, "{F4}", true}, ExitCase{-1, "{F5}", true},
                      ExitCase{-1, "{F7}", true}, ExitCase{-1, "{F8}", true}, ExitCase{-1, "{F10}", true},
                      ExitCase{-1, "{Right}", false}, ExitCase{-1, "{F9}", false}, ExitCase{-2, "{Right}", true},
                      ExitCase{-2, "{Left}", true}, ExitCase{-2, "{Down}", true}),
    [](const auto& i) { return testing_names::Name(i.index, "mode", i.param.mode, i.param.key, i.param.ends ? "ends" : "stays"); });

struct FilterCase {
  const char* name;
  int upper, numeric, yes_no;
  const char* start;
  const char* keys;
  const char* value;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << testing_names::Name(0, c.name).substr(2); }
class EditorFilters : public FieldEditor, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(EditorFilters, AcceptOnlyTheirCharacters) {
  const FilterCase& c = GetParam();
  // Length 6 leaves room for each expected value, so a missing character was refused by the filter
  // and not by a full field.
  EditFieldIn in = field(6, c.start);
  in.upper_case = c.upper;
  in.numeric = c.numeric;
  in.yes_no = c.yes_no;
  st.type(std::string(c.keys) + "{Enter}");
  EXPECT_EQ(EditField(r, in).value, c.value);
}
// From "-1a.5x" the letters are dropped, leaving "-1.5". "0.00" is cleared at the start, so x is
// refused and 7 stands alone, while "12.5" is not zero and stays. In the yes/no field q is refused
// and 1 is stored as "Y"; "yn0Y" shows that capitals and digits map to the same two letters.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorFilters,
    ::testing::Values(FilterCase{"upper_case", -1, 0, 0, "", "ab1-z", "AB1-Z"},
                      FilterCase{"numeric_takes_digits_point_minus", 0, -1, 0, "", "-1a.5x", "-1.5"},
                      FilterCase{"numeric_zero_starts_empty", 0, -1, 0, "0.00", "x7", "7"},
                      FilterCase{"numeric_blank_zero_starts_empty", 0, -1, 0, " -0 ", "", ""},
                      FilterCase{"numeric_nonzero_kept", 0, -1, 0, "12.5", "", "12.5"},
                      FilterCase{"yes_no_one_is_yes", 0, 0, -1, "", "q1", "Y"},
                      FilterCase{"yes_no_keys", 0, 0, -1, "", "yn0Y", "YNNY"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four dots stand for "ab" plus the typed "cd", with two stars for the free places. The second
// call returns "ab" because the input is not changed by the interrupted first one; its value comes
// back in clear, only the display is masked.
TEST_F(FieldEditor, MaskedFieldShowsDots) {
  EditFieldIn in = field(6, "ab");
  in.masked = -1;
  st.type("cd");
  EXPECT_THROW(EditField(r, in), ScriptExhausted);
  EXPECT_EQ(on_screen(6), "....**");
  st.type("{Enter}");
  EXPECT_EQ(EditField(r, in).value, "ab");
  EXPECT_EQ(on_screen(6), "..    ");
}

// The text and cursor place survive the shell call: x is added before it, y directly after, giving
// "abxy".
TEST_F(FieldEditor, ShellKeyGoesToTheShellAndEditingGoesOn) {
  st.type("x{F6}y{Enter}");
  EditFieldOut out = EditField(r, field(6, "ab"));
  EXPECT_EQ(st.fake_shell.calls.size(), 1u);
  EXPECT_EQ(out.value, "abxy");
}

// One script serves two fields in turn. Down ends the first, whose letters were made capitals, and
// the rest goes to the second. There the "0" is cleared at the start, so the result is "12" and
// not "012"; the number mask in the table leaves the returned text as typed.
TEST_F(FieldEditor, DescriptorTablesFeedTheEditor) {
  static const FieldDescriptor kTable[] = {
      {5, 10, 4, -1, 0, 0, 0, -1, 6, "", "", ""},
      {6, 10, 7, 0, -1, 0, 0, -1, 10, "S", "  ####.##", ""},
  };
  st.type("ab{Down}12{Enter}");
  EditFieldOut first = EditField(r, kTable[0], "");
  EditFieldOut second = EditField(r, kTable[1], "0");
  EXPECT_EQ(first.value, "AB");
  EXPECT_EQ(first.exit_key, key::kDown);
  EXPECT_EQ(second.value, "12");
}

}  // namespace
}  // namespace cvx
