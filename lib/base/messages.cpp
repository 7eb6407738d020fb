/*
 * Puts the two dialogues on the screen and stays in a key loop until an accepted key comes. Both
 * place their text with column_for, show the cursor only while they wait, and leave the foreground
 * at colour_text whatever colour they were given.
 */
#include "lib/base/messages.h"

#include <cmath>

#include "lib/base/run.h"

namespace cvx {

namespace {

const std::string kPrompt = " Press <space> to continue. ";

// Columns round halves to the even neighbour; a text too long for the row still starts at 1.
int column_for(int width, int length) {
  // column_for(68, 9) is 29.5 + 1 = 30.5, which gives column 30.
  double c = std::nearbyint((width - length) / 2.0 + 1.0);  // default rounding: halves to even
  return c < 1 ? 1 : static_cast<int>(c);
}

void blank_row(Screen& s, int row) {
  s.locate(row, 1);
  s.print(std::string(79, ' '));
}

}  // namespace

void ShowMessageAndWait(Run& r, const std::string& message, int row, int colour) {
  Screen& s = r.scr();
  s.color_fg(colour <= 0 ? r.cb.colour_text : colour);
  const int len = static_cast<int>(message.size());
  const bool two_rows = len > 50;
  if (two_rows) {
    int col = column_for(79, len);
    s.locate(row, col);
    s.print(message);
    s.locate(row + 1, col);
    s.print(kPrompt);
  } else {
    // The prompt takes 28 columns: 50 characters start at column 2 and the prompt then fills
    // columns 52 to 79.
    s.locate(row, column_for(52, len));
    s.print(message + kPrompt);
  }
  s.show_cursor(true);
  for (;;) {
    std::string k = r.kb().read_key();
    if (k == " " || k == "\r") break;
  }
  s.show_cursor(false);
  blank_row(s, row);
  // A message on the last row has no row below it to blank.
  if (two_rows && row < kRows) blank_row(s, row + 1);
  s.color_fg(r.cb.colour_text);
}

void AskYesNo(Run& r, const std::string& question, int row, int& column, int clear, std::string& answer,
              int colour) {
  static const std::string kYes = "Yy1", kNo = "Nn0";
  Screen& s = r.scr();
  s.color_fg(colour <= 0 ? r.cb.colour_text : colour);
  const int len = static_cast<int>(question.size());
  // 68 is 79 less the 11 columns of " (y/n)? " and the three-character echo.
  if (column == 0) column = column_for(68, len);
  s.locate(row, column);
  s.show_cursor(true);
  s.print(question + " (y/n)" + "? ");
  bool yes = false;
  for (;;) {
    std::string k = r.kb().read_key();
    if (k.size() != 1) continue;
    if (kYes.find(k[0]) != std::string::npos) { yes = true; break; }
    if (kNo.find(k[0]) != std::string::npos) break;
  }
  s.color_fg(r.cb.colour_text);
  s.show_cursor(false);
  s.locate(row, column + len + 8);
  s.print(yes ? "Yes" : "No ");
  answer = yes ? "Y" : "N";
  if (clear != 0) {
    s.color_fg(r.cb.colour_background);
    s.locate(row, column);
    s.print(std::string(static_cast<size_t>(len) + 11, ' '));
  }
  s.color_fg(r.cb.colour_text);
}

}  // namespace cvx
