/*
 * Runs both dialogues against a test station whose keys are scripted and whose screen can be read
 * back. A script that runs dry throws ScriptExhausted, which the tests use to stop a dialogue in
 * mid-wait and look at its rows, colours and cursor before it cleans up. Where the keys do end the
 * dialogue, the checks turn to what it leaves behind: blanked or echoed text, the restored colour,
 * a hidden cursor and no unread keys.
 */
#include "lib/base/messages.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct Dialogs : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
};

// Shows the message with no key to read, so the screen is seen while the routine waits.
void show_waiting(Run& r, const std::string& msg, int row) {
  // The exception leaves ShowMessageAndWait from inside its key loop, so neither the blanking nor
  // the hiding of the cursor has run when the caller looks.
  EXPECT_THROW(ShowMessageAndWait(r, msg, row, 0), ScriptExhausted);
}

struct MessageCase {
  int length;
  int column;
  bool two_rows;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << testing_names::Name(0, "length", c.length).substr(2); }
class MessageColumns : public Dialogs, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageColumns, PlacesMessageAndPrompt) {
  const auto& c = GetParam();
  std::string msg(static_cast<size_t>(c.length), 'm');
  show_waiting(r, msg, 10);
  const std::string prompt = " Press <space> to continue. ";
  // Screen columns count from 1 and string positions from 0, hence column - 1.
  EXPECT_EQ(st.row(10).substr(c.column - 1, msg.size()), msg);
  // The cell just left of the text must be blank, which catches a start one column too early;
  // column 1 has no such cell.
  if (c.column > 1) {
    EXPECT_EQ(st.row(10)[c.column - 2], ' ');
  }
  if (c.two_rows) {
    EXPECT_EQ(st.row(11).substr(c.column - 1, prompt.size()), prompt);
  } else {
    EXPECT_EQ(st.row(10).substr(c.column - 1 + msg.size(), prompt.size()), prompt);
    EXPECT_EQ(st.trimmed_row(11), "");
  }
  EXPECT_TRUE(st.screen_mem.cursor_visible());
}

// Halves go to the even neighbour: 49 -> 2.5 -> 2, 47 -> 3.5 -> 4, 52 -> 14.5 -> 14.
INSTANTIATE_TEST_SUITE_P(Lengths, MessageColumns,
                         ::testing::Values(MessageCase{22, 16, false}, MessageCase{50, 2, false},
                                           MessageCase{49, 2, false}, MessageCase{47, 4, false},
                                           MessageCase{51, 15, true}, MessageCase{52, 14, true},
                                           MessageCase{53, 14, true}, MessageCase{79, 1, true}),
    [](const auto& i) { return testing_names::Name(i.index, "length", i.param.length); });

TEST_F(Dialogs, PrinterMessageOnRow25) {
  show_waiting(r, "Printer is not ready. ", 25);
  // 22 characters give (52 - 22) / 2 + 1 = 16, so 15 blanks come first; trimmed_row drops the
  // prompt's last space.
  EXPECT_EQ(st.trimmed_row(25), std::string(15, ' ') + "Printer is not ready.  Press <space> to continue.");
}

TEST_F(Dialogs, OnlySpaceOrEnterEndTheWaitAndBothRowsAreBlanked) {
  cb.colour_text = 15;
  st.type("x{Esc}{F1}");
  show_waiting(r, "first", 3);  // the three keys did not end it
  EXPECT_NE(st.trimmed_row(3), "");

  for (const char* k : {"{Space}", "{Enter}"}) {
    st.screen_mem.cls();
    st.type(std::string("q") + k);
    // 51 characters is the shortest text that takes two rows, so row 8 has to be blanked as well.
    // Colour 12 differs from 15 to show that the foreground is put back.
    ShowMessageAndWait(r, std::string(51, 'a'), 7, 12);
    EXPECT_EQ(st.trimmed_row(7), "");
    EXPECT_EQ(st.trimmed_row(8), "");
    EXPECT_EQ(st.keyboard.pending(), 0u);
    EXPECT_EQ(st.screen_mem.fg(), 15);
    EXPECT_FALSE(st.screen_mem.cursor_visible());
  }
}

TEST_F(Dialogs, MessageColourAndDefault) {
  cb.colour_text = 15;
  show_waiting(r, "hello", 5);
  int col = 24;  // (52-5)/2+1 = 24.5 -> 24
  EXPECT_EQ(st.screen_mem.cell(5, col).ch, 'h');
  EXPECT_EQ(st.screen_mem.cell(5, col).attr & 0x0f, 15);
  show_waiting(r, "hello", 6);
  // Neither the colour left on the screen nor colour_text may win over an argument above 0.
  st.screen_mem.color_fg(3);
  EXPECT_THROW(ShowMessageAndWait(r, "hello", 6, 12), ScriptExhausted);
  EXPECT_EQ(st.screen_mem.cell(6, col).attr & 0x0f, 12);
}

struct AskCase {
  std::string keys;
  std::string answer;
  std::string echo;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << testing_names::Name(0, c.keys, "answers", c.answer).substr(2); }
class AskKeys : public Dialogs, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskKeys, AnswersAndEchoes) {
  const auto& c = GetParam();
  const std::string q(28, 'q');
  st.type(c.keys);
  int column = 0;
  std::string answer;
  AskYesNo(r, q, 4, column, 0, answer, 0);
  EXPECT_EQ(column, 21);  // (68-28)/2+1
  EXPECT_EQ(answer, c.answer);
  // 28 characters of question, 8 of " (y/n)? " and 3 of echo make the 39 compared.
  EXPECT_EQ(st.row(4).substr(20, 39), q + " (y/n)? " + c.echo);
  EXPECT_EQ(st.keyboard.pending(), 0u);
  EXPECT_FALSE(st.screen_mem.cursor_visible());
}

// The last case sends five keys that are neither yes nor no, the digit 2 among them, before the N
// that counts.
INSTANTIATE_TEST_SUITE_P(Keys, AskKeys,
                         ::testing::Values(AskCase{"1", "Y", "Yes"}, AskCase{"0", "N", "No "},
                                           AskCase{"Y", "Y", "Yes"}, AskCase{"y", "Y", "Yes"},
                                           AskCase{"n", "N", "No "}, AskCase{"x{Enter}{Esc}{F3}2N", "N", "No "}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.keys, "answers", i.param.answer); });

TEST_F(Dialogs, AskKeepsGivenColumnAndClearsInBackgroundColour) {
  cb.colour_background = 1;
  cb.colour_text = 15;
  st.screen_mem.locate(9, 1);
  st.screen_mem.print(std::string(79, '#'));
  st.type("y");
  int column = 10;
  std::string answer;
  AskYesNo(r, "Delete it", 9, column, 1, answer, 12);
  EXPECT_EQ(column, 10);
  EXPECT_EQ(answer, "Y");
  // The line itself (9 + 11 characters) is blanked, nothing beside it.
  EXPECT_EQ(st.row(9).substr(0, 9), std::string(9, '#'));
  // Columns 10 to 29 are cleared: 9 for the question, 8 for " (y/n)? " and 3 for the echo.
  EXPECT_EQ(st.row(9).substr(9, 20), std::string(20, ' '));
  EXPECT_EQ(st.row(9)[29], '#');
  EXPECT_EQ(st.screen_mem.cell(9, 10).attr & 0x0f, 1);
  EXPECT_EQ(st.screen_mem.fg(), 15);
}

TEST_F(Dialogs, AskQuestionInItsColourEchoInTextColour) {
  cb.colour_text = 15;
  st.type("n");
  int column = 1;
  std::string answer;
  AskYesNo(r, "Go", 2, column, 0, answer, 12);
  EXPECT_EQ(st.row(2).substr(0, 13), "Go (y/n)? No ");
  EXPECT_EQ(st.screen_mem.cell(2, 1).attr & 0x0f, 12);
  // Column 11 is the first of the echo: 1 + 2 + 8.
  EXPECT_EQ(st.screen_mem.cell(2, 11).attr & 0x0f, 15);
}

}  // namespace
}  // namespace cvx
