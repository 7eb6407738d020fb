/*
 * Shows a pop-up list over the current screen, runs its key loop and puts the screen back.
 * PickOptions first reads the mode from the incoming answer, since the mode decides the labels,
 * the size and the keys. It then corrects the corner, saves the area, draws the window and loops
 * until a key ends it. The options are edited in the output copy, which the drawing code reads as
 * well, so a changed mark shows at the next redraw. The context block's background colour is
 * changed while the window is open and put back at the end.
 */
#include "lib/screen/option_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

constexpr uint8_t kShade = 176;
const std::string kToggleHelp = "Press <space> to toggle 'on' and 'off'.";

// Empty key settings are skipped, so a function without a key cannot match.
bool is_one_of(const std::string& k, std::initializer_list<const std::string*> keys) {
  for (const std::string* key : keys)
    if (!key->empty() && k == *key) return true;
  return false;
}

// The character between the brackets is not checked, so any mark counts.
bool is_toggle(const std::string& option) {
  const size_t n = option.size();
  return n >= 3 && option[n - 1] == ']' && option[n - 3] == '[';
}

// The leading whole number of a text (" 3" gives 3), 0 when it has none.
int leading_number(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int v = 0;
  // Capping at 32767 in each round keeps the next multiplication by 10 within int, however many
  // digits follow.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) v = std::min(v * 10 + (text[i] - '0'), 32767);
  return negative ? 0 : v;
}

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Writes bytes cell by cell; what falls off the screen is left out (no wrap, no scroll).
void put(Screen& s, int row, int col, const std::string& text, int fg, int bg) {
  const uint8_t attr = make_attr(fg, bg);
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (row >= 1 && row <= kRows && c >= 1 && c <= kCols)
      s.set_cell(row, c, Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

}  // namespace

PickOptionsOut PickOptions(Run& r, const PickOptionsIn& in) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  Keyboard& kb = r.kb();

  PickOptionsOut out;
  out.options = in.options;
  out.answer = in.answer;

  // "+/-" yields 0 here, because its sign is followed by no digit, and so it is not taken for
  // number mode. "0" and negative numbers are not number mode either.
  const int separator_at = leading_number(in.answer);
  const bool number_mode = in.answer.empty() || separator_at > 0;
  const bool plus_minus = !number_mode && in.answer.rfind("+/-", 0) == 0;
  const bool first_letter = !number_mode && in.answer.size() >= 4 && in.answer[3] == ')';

  int count = std::max(in.count, 0);
  // Number mode has ten keys, 1 to 9 and then 0 for the tenth option.
  if (number_mode) count = std::min(count, 10);
  // A list shorter than the count is filled with empty options, which keeps option(i) in range for
  // 1 to count.
  if (static_cast<int>(out.options.size()) < count) out.options.resize(static_cast<size_t>(count));
  auto option = [&](int i) -> std::string& { return out.options[static_cast<size_t>(i - 1)]; };

  bool toggles = false;
  int longest = static_cast<int>(in.title.size());
  for (int i = 1; i <= count; ++i) {
    toggles = toggles || is_toggle(option(i));
    longest = std::max(longest, static_cast<int>(option(i).size()));
  }
  const bool help_line = !number_mode && toggles;

  // The 8 is two borders, two blanks, a label such as "A. " and one blank at the end. First-letter
  // mode has no label and needs 3 fewer.
  const int width = longest + (first_letter ? 5 : 8);
  // The 4 is the top border, title, separator and bottom border. Number mode counts a row for the
  // option separator even when none is asked for.
  const int height = count + 4 + (number_mode ? 1 : 0) + (help_line ? 1 : 0);
  int row = in.row, col = in.column;
  // With a height of 8, row 16 is kept, but 17 becomes 15. With a width of 16, column 63 is kept,
  // but 64 becomes 60.
  if (row < 1 || row > 24 - height) row = 23 - height;
  if (col == 1) col = 2;
  if (col < 1 || col > 79 - width) col = 76 - width;

  // A window too big for the screen still gets back what it covers.
  const int save_top = std::max(row, 1), save_left = std::max(col, 1);
  std::string saved;
  // This must come before the first put. The area reaches one column and at least one row past the
  // frame, so that it also holds what the shadow covers.
  SaveScreenArea(r, save_top, save_left, std::min(row + height, kRows), std::min(col + width, kCols), saved);

  const int old_background = cb.colour_background;
  cb.colour_background = 8;
  const int win_bg = cb.colour_background;
  const int bar_fg = cb.colour_display != 0 ? cb.colour_input : cb.colour_bar_fg;
  const int bar_bg = cb.colour_display != 0 ? win_bg : cb.colour_bar_bg;
  const int inner = width - 2;

  auto separator = [&](int y) {
    put(s, y, col, cb.box3_chars[6] + repeat(cb.box3_chars[1], inner) + cb.box3_chars[4], cb.colour_message, win_bg);
  };
  auto label = [&](int i) -> std::string {
    if (number_mode) return std::string(1, static_cast<char>(i == 10 ? '0' : '0' + i));
    return std::string(1, static_cast<char>('A' + i - 1));
  };
  // The rows are recorded because a separator shifts the options below it. Element 0 is unused, as
  // options count from 1.
  std::vector<int> line_row(static_cast<size_t>(count) + 1, 0);
  auto draw_option = [&](int i, bool bar) {
    std::string text = first_letter ? "  " + option(i) : "  " + label(i) + ". " + option(i);
    text.resize(static_cast<size_t>(std::max(inner, 0)), ' ');
    const int y = line_row[static_cast<size_t>(i)];
    put(s, y, col, cb.box_vertical, cb.colour_message, win_bg);
    put(s, y, col + 1, text, bar ? bar_fg : cb.colour_text, bar ? bar_bg : win_bg);
    put(s, y, col + width - 1, cb.box_vertical, cb.colour_message, win_bg);
  };

  // std::clamp needs its low bound not above its high one, so an empty list is handled apart, with
  // bar 0.
  int bar = count == 0 ? 0 : std::clamp(in.choice, 1, count);

  put(s, row, col, cb.box_top_left + repeat(cb.box_horizontal, inner) + cb.box_top_right, cb.colour_message, win_bg);
  const int title_len = static_cast<int>(in.title.size());
  const int margin = std::max(static_cast<int>(std::nearbyint((width - 1 - title_len) / 2.0)), 0);
  std::string title_text = std::string(static_cast<size_t>(margin), ' ') + in.title;
  title_text.resize(static_cast<size_t>(std::max(inner, 0)), ' ');
  put(s, row + 1, col, cb.box_vertical, cb.colour_message, win_bg);
  put(s, row + 1, col + 1, title_text, cb.colour_bar_fg, cb.colour_bar_bg);
  put(s, row + 1, col + width - 1, cb.box_vertical, cb.colour_message, win_bg);
  separator(row + 2);
  int y = row + 3;
  for (int i = 1; i <= count; ++i) {
    if (number_mode && i == separator_at) separator(y++);
    line_row[static_cast<size_t>(i)] = y++;
    draw_option(i, i == bar);
  }
  put(s, y, col, cb.box_bottom_left + repeat(cb.box_horizontal, inner) + cb.box_bottom_right, cb.colour_message, win_bg);
  // The shadow starts one row below the top border and, on the bottom row, one column in from the
  // left.
  for (int sy = row + 1; sy <= y; ++sy) put(s, sy, col + width, std::string(1, static_cast<char>(kShade)), cb.colour_message, win_bg);
  put(s, y + 1, col + 1, std::string(static_cast<size_t>(width), static_cast<char>(kShade)), cb.colour_message, win_bg);
  if (help_line) put(s, 25, col + 6, kToggleHelp, cb.colour_foreground, win_bg);

  auto move_bar = [&](int to) {
    // With no options there is no line to redraw.
    if (count == 0) return;
    draw_option(bar, false);
    bar = to;
    draw_option(bar, true);
  };

  for (;;) {
    std::optional<std::string> waiting = kb.poll_key();
    if (!waiting) {
      // Done only when no key is waiting. The cell becomes a blank whose foreground equals its
      // background: attribute 0x17 gives 0x11.
      const uint8_t bg_bits = s.cell(25, 80).attr & 0x70;
      s.set_cell(25, 80, Cell{' ', static_cast<uint8_t>(bg_bits | (bg_bits >> 4))});
      waiting = kb.read_key();
    }
    std::string k = *waiting;
    if (k == "\x1b") k = cb.key_exit;

    // In "+/-" mode the up and down keys are left free here, because further down they end the
    // window.
    if (is_one_of(k, {plus_minus ? &cb.key_left : &cb.key_up})) {
      move_bar(bar <= 1 ? count : bar - 1);
      continue;
    }
    if (is_one_of(k, {plus_minus ? &cb.key_right : &cb.key_down})) {
      move_bar(bar >= count ? 1 : bar + 1);
      continue;
    }
    if (k == "\r" && !toggles) {
      out.choice = bar;
      out.answer = "";
      break;
    }
    if (toggles && (k == "\r" || k == " ")) {
      // The last option of a check list closes it. The answer is then the exit key, although a
      // choice is returned.
      if (bar == count) {
        out.choice = count;
        out.answer = cb.key_exit;
        break;
      }
      std::string& o = option(bar);
      if (is_toggle(o)) o[o.size() - 2] = o[o.size() - 2] == '*' ? ' ' : '*';
      // The move also redraws the line just toggled with its new mark. bar + 1 stays in range
      // because the last option was handled above.
      move_bar(bar + 1);
      continue;
    }
    if (k.size() == 1 && count > 0) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
      int picked = 0;
      if (number_mode) {
        if (up >= '1' && up <= '9') picked = up - '0';
        if (up == '0') picked = 10;
      } else if (first_letter) {
        // The first option with a matching letter wins, whatever the case.
        for (int i = 1; i <= count && picked == 0; ++i)
          if (!option(i).empty() && std::toupper(static_cast<unsigned char>(option(i)[0])) == static_cast<unsigned char>(up))
            picked = i;
      } else if (up >= 'A' && up <= 'Z') {
        picked = up - 'A' + 1;
      }
      // A key beyond the list falls through to the later tests and, if none takes it, to the bell.
      if (picked >= 1 && picked <= count) {
        out.choice = picked;
        out.answer = "";
        break;
      }
    }
    if (plus_minus && is_one_of(k, {&cb.key_up, &cb.key_down, &cb.key_first_field, &cb.key_last_field,
                                    &cb.key_page_up, &cb.key_page_down, &cb.key_extra_1, &cb.key_extra_2,
                                    &cb.key_extra_3, &cb.key_extra_4})) {
      out.choice = bar;
      out.answer = k;
      break;
    }
    // Unlike "+/-" mode, these keys return choice 0, wherever the bar stands.
    if (!plus_minus &&
        is_one_of(k, {&cb.key_extra_1, &cb.key_extra_3, &cb.key_page_up, &cb.key_page_down, &cb.key_first_field})) {
      out.choice = 0;
      out.answer = k;
      break;
    }
    if (is_one_of(k, {&cb.key_exit})) {
      if (toggles) {
        // Before the last option of a check list the exit key is ignored, without a bell.
        if (bar != count) continue;
        out.choice = count;
      } else {
        out.choice = 0;
      }
      out.answer = cb.key_exit;
      break;
    }
    if (is_one_of(k, {&cb.key_shell})) {
      ShellToDos(r);
      continue;
    }
    kb.bell();
  }

  // Put back before the colour calls below, which read it.
  cb.colour_background = old_background;
  RestoreScreenArea(r, save_top, save_left, saved);
  s.color(cb.colour_text, cb.colour_background);
  // Row 25 lies outside the saved area, which ends at row 24 at the latest, so the help text is
  // blanked rather than restored.
  if (help_line) put(s, 25, col + 6, std::string(40, ' '), cb.colour_text, cb.colour_background);
  out.row = row;
  out.column = col;
  out.count = count;
  return out;
}

}  // namespace cvx
