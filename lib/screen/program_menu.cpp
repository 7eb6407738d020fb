/*
 * Shows a framed menu of up to ten numbered actions at the right of the screen and reads keys
 * until one is chosen, the master menu is asked for, or the operator leaves. run() settles the box
 * width and the starting bar, draws everything once, and then repaints only the bar as it moves.
 * The date and division dialogs borrow row 24, so they put the hint line back when done. Both
 * write their answers straight into the shared context block, as does ChooseDivision, which can
 * also be called without a menu. The box grows upwards with the number of actions, while its lower
 * edge and the prompt stay put.
 */
#include "lib/screen/program_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "formats/codec.h"
#include "lib/screen/code_entry.h"
#include "lib/common.h"
#include "lib/screen/date_entry.h"
#include "lib/data/heap_sort.h"
#include "lib/base/run.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

constexpr int kMaxActions = 10;  // the digits 1 to 9 and 0
constexpr char kShade = static_cast<char>(176);

// A missing frame character becomes a space, so the frame still takes up its full width.
std::string piece(const std::string& s) { return s.empty() ? std::string(" ") : s.substr(0, 1); }

std::string repeat(const std::string& p, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += p;
  return s;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Four places with the plain addend, in double, kept as a single.
float round_rate(float stored) {
  // Rounds the magnitude and puts the sign back, so -0.08256 and 0.08256 mirror each other: 825.6
  // + 0.5 floors to 826, giving 0.0826. Anything under 0.000001 counts as zero.
  double x = stored;
  if (std::fabs(x) < 1e-6) return 0;
  double v = std::floor(std::fabs(x) * 10000 + 0.5) / 10000;
  return static_cast<float>(x < 0 ? -v : v);
}

// Repeats the list entry until a listed code is taken or key_exit is pressed; false on key_exit.
bool enter_listed(Run& r, const std::vector<std::string>& codes, int column, std::string& code) {
  const ContextBlock& cb = r.cb;
  ListKeyIn in;
  // Only a pointer is kept, so the caller's list has to live until this returns.
  in.list = &codes;
  in.count = static_cast<int>(codes.size());
  in.entry_row = 24;
  in.entry_column = column;
  in.key_width = 2;
  in.key_length = 2;
  in.upper_case = -1;
  in.program_code = r.program_code;
  in.value = code;
  for (;;) {
    ListKeyOut out = EnterListKey(r, in);
    // An unset exit key must not match, or a plain Enter, whose key may be empty, could count as
    // leaving. code is left as it was on this path.
    if (!cb.key_exit.empty() && out.exit_key == cb.key_exit) return false;
    // The next try starts from what was typed and the place reached in the list, not from the
    // beginning.
    in.value = out.value;
    in.position = out.position;
    if (out.found) {
      code = out.value;
      return true;
    }
  }
}

class Menu {
 public:
  Menu(Run& r, const ProgramMenuIn& in) : r_(r), cb_(r.cb), s_(r.scr()), in_(in) {}
  ProgramMenuOut run();

 private:
  void put(int row, int col, const std::string& t) {
    s_.locate(row, col);
    s_.print(t);
  }
  void blank_row(int row) {
    s_.color(cb_.colour_text, cb_.colour_background);
    put(row, 1, std::string(79, ' '));
  }
  void hint_line() {
    std::string h = "(M)aster menu.  (D)ate.  ";
    // The same condition guards the P key in run(), so the hint appears just when the key works.
    if (cb_.division_count > 1)
      h += std::string("(P)rofit ") + (cb_.country_code == "C" ? "centre" : "center") + " and divsion.  ";
    s_.color_bg(cb_.colour_background);
    std::string t = CenteredText(r_, h);
    put(24, 1, t);
    s_.color_fg(cb_.colour_text);
  }
  void draw();
  void draw_action(int i, bool bar);
  // Called before every key is read, because drawing the bar or a dialog leaves the cursor and
  // colours elsewhere. The prompt is 32 characters: at width 37 it starts in column 41 and the
  // cursor lands in 73.
  void cursor_to_prompt() {
    s_.color(cb_.colour_text, cb_.colour_background);
    s_.locate(prompt_row_, 78 - width_ + static_cast<int>(kPrompt.size()));
    s_.show_cursor(true);
  }
  void date_dialog();
  void division_dialog();

  static inline const std::string kPrompt = "Enter number of desired action: ";

  Run& r_;
  ContextBlock& cb_;
  Screen& s_;
  const ProgramMenuIn& in_;
  int count_ = 0, width_ = 37, prompt_row_ = 0;
  // Set once in run(), before any dialog can change the name; tells division_dialog() whether
  // there is a name on row 22 to replace.
  bool name_on_row_22_ = false;
};

void Menu::draw_action(int i, bool bar) {
  // The last action is always on row 15: with 3 actions they take rows 13 to 15, with 10 rows 6 to
  // 15.
  const int row = 16 - count_ + i - 1;
  const std::string label = i == 10 ? "0" : std::to_string(i);
  // The count may exceed the list of actions; such a line shows its number and a question mark
  // only.
  std::string action = i <= static_cast<int>(in_.actions.size()) ? in_.actions[static_cast<size_t>(i - 1)] : "";
  if (bar)
    s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
  else
    s_.color(cb_.colour_text, cb_.colour_background);
  put(row, 81 - width_, (label + ".  " + action + "?").substr(0, static_cast<size_t>(width_ - 4)));
}

void Menu::draw() {
  const auto& b2 = cb_.box2_chars;
  // inner works out to width_ itself. At width 37 the frame stands in columns 38 and 76 with 39 to
  // 75 between them; at 73 the left edge is column 2. Ten actions put the top on row 1, the
  // highest it can go.
  const int top = 11 - count_, left = 75 - width_, right = 76;
  const int inner = right - left - 1;
  s_.color(cb_.colour_frame, cb_.colour_background);
  put(top, left, piece(b2[0]) + repeat(piece(b2[5]), inner) + piece(b2[1]));
  for (int row = top + 1; row < 20; ++row) {
    s_.color(cb_.colour_frame, cb_.colour_background);
    put(row, left, piece(b2[4]));
    s_.color(cb_.colour_text, cb_.colour_background);
    put(row, left + 1, std::string(static_cast<size_t>(inner), ' '));
    s_.color(cb_.colour_frame, cb_.colour_background);
    put(row, right, piece(b2[4]));
  }
  put(20, left, piece(b2[2]) + repeat(piece(b2[5]), inner) + piece(b2[3]));
  s_.color(cb_.colour_display != 0 ? 8 : 7, 0);
  // The shadow lies one column right of the box and one row below it, starting a step in from the
  // top and left edges.
  for (int row = top + 1; row <= 21; ++row) put(row, 77, std::string(1, kShade));
  put(21, left + 1, std::string(static_cast<size_t>(77 - left), kShade));

  s_.color(cb_.colour_text, cb_.colour_background);
  // Cut to the inside width first, so the centring below never gets a negative remainder. An
  // 11-character title at width 37 starts in column 39 + 13 = 52.
  std::string title = in_.title.substr(0, static_cast<size_t>(inner));
  put(13 - count_, left + 1 + (inner - static_cast<int>(title.size())) / 2, title);
  put(15 - count_, 78 - width_, "Would you like to");
  for (int i = 1; i <= count_; ++i) draw_action(i, false);
  // The count cancels out, so this is row 17 for any number of actions.
  prompt_row_ = 16 - count_ + count_ - 1 + 2;
  s_.color(cb_.colour_text, cb_.colour_background);
  put(prompt_row_, 78 - width_, kPrompt);
}

void Menu::date_dialog() {
  blank_row(24);
  put(24, 23, "What is the accounting date?");
  EnterDateIn d;
  d.row = 24;
  d.column = 52;
  d.exit_keys = 0;
  d.mode = -3;
  d.date = cb_.accounting_date;
  EnterDateOut out = EnterDate(r_, d);
  // Esc keeps the date and its period as they were.
  if (out.exit_key == cb_.key_exit) {
    blank_row(24);
    hint_line();
    return;
  }
  cb_.accounting_date = out.date;
  // Must follow EnterDate and be skipped on Esc, so that the date and its period change together
  // or not at all.
  cb_.fiscal_period = cb_.last_date_period;

  // A program screen's heading shows the company and the date on row 2; a framed row does not.
  const std::string& company = cb_.company_name;
  // First column after the name, which starts in column 3. The name must really be on the screen
  // there before the heading is touched.
  const int after = 3 + static_cast<int>(company.size());
  if (!company.empty() && after <= 80 && s_.text(2, 3, static_cast<int>(company.size())) == company) {
    std::string rest = after <= 78 ? s_.text(2, after, 78 - after + 1) : std::string();
    // The double-line frame characters mark row 2 as part of a box, such as this menu's own when
    // it has many actions; writing the date would then break into it.
    if (rest.find_first_of("\xCD\xBA\xC9") == std::string::npos) {
      s_.color(cb_.colour_text, cb_.colour_background);
      // Twenty columns from 58 to 77 and a blank in 78, so a shorter date leaves nothing of the
      // old one.
      put(2, 58, RightJustify(FormatReportDate(cb_.accounting_date), 20) + " ");
    }
  }
  blank_row(24);
  hint_line();
}

}  // namespace

// Asks for a division and, if it has several, a profit centre, and stores both in the context with
// the division's name and tax rates. Returns true only if the whole choice was completed; on false
// the context holds the old division, name, rates and centre. Row 24 is left blank either way, so
// a caller with a hint line there has to redraw it.
bool ChooseDivision(Run& r) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  auto put = [&](int row, int col, const std::string& t) {
    s.locate(row, col);
    s.print(t);
  };
  auto blank_row = [&](int row) {
    s.color(cb.colour_text, cb.colour_background);
    put(row, 1, std::string(79, ' '));
  };
  // Element 0 of the table is not used, so the highest usable entry is one less than its size.
  const int n = std::clamp<int>(cb.division_count, 0, static_cast<int>(cb.division_table.size()) - 1);
  // Padded to full width because the fixed offsets are cut out with substr, which throws when it
  // starts past the end. Layout: division 0 to 1, name 2 to 30, tax rates at 31 and 35, profit
  // centre 39 to 40.
  auto entry = [&](int i) {
    std::string e = cb.division_table[static_cast<size_t>(i)];
    e.resize(73, ' ');
    return e;
  };
  // The sort runs over elements 1..count; element 0 is left alone.
  auto distinct_sorted = [](std::vector<std::string> codes) {
    std::vector<std::string> a{std::string()};
    for (auto& c : codes)
      if (std::find(a.begin() + 1, a.end(), c) == a.end()) a.push_back(c);
    SortArrayByKey(1, 2, static_cast<int>(a.size()) - 1, a);
    return std::vector<std::string>(a.begin() + 1, a.end());
  };

  std::vector<std::string> all;
  for (int i = 1; i <= n; ++i) all.push_back(entry(i).substr(0, 2));
  std::vector<std::string> divisions = distinct_sorted(all);

  blank_row(24);
  put(24, 20, "Which division are you working on now?");
  std::string code = cb.division;
  bool chosen = enter_listed(r, divisions, 59, code);
  if (chosen) {
    // Esc at the profit centre keeps the old pair: a new division with the old centre may not exist.
    const std::string old_division = cb.division, old_name = cb.division_name;
    const float old_rate_1 = cb.division_tax_rate_1, old_rate_2 = cb.division_tax_rate_2;
    cb.division = code;
    std::vector<std::string> centres;
    bool first = true;
    for (int i = 1; i <= n; ++i) {
      std::string e = entry(i);
      if (e.substr(0, 2) != code) continue;
      // Name and rates come from the division's first entry; its later entries add only their
      // profit centre.
      if (first) {
        cb.division_name = rtrim(e.substr(2, 29));
        cb.division_tax_rate_1 = round_rate(codec::get_f32(e, 31));
        cb.division_tax_rate_2 = round_rate(codec::get_f32(e, 35));
        first = false;
      }
      centres.push_back(e.substr(39, 2));
    }
    centres = distinct_sorted(centres);
    // A single centre is taken without a question.
    if (centres.size() == 1) {
      cb.profit_centre = centres[0];
    } else if (centres.size() > 1) {
      blank_row(24);
      put(24, 17, "Which profit center are you working on now?");
      std::string pc = cb.profit_centre;
      if (enter_listed(r, centres, 61, pc)) {
        cb.profit_centre = pc;
      } else {
        // The division fields were already overwritten above, so they are put back here. The
        // profit centre needs no restoring, as it is set only on success.
        cb.division = old_division;
        cb.division_name = old_name;
        cb.division_tax_rate_1 = old_rate_1;
        cb.division_tax_rate_2 = old_rate_2;
        chosen = false;
      }
    }
  }
  blank_row(24);
  return chosen;
}

namespace {

void Menu::division_dialog() {
  // Copied, not referenced: ChooseDivision overwrites the name, and the old length is needed for
  // the erasing.
  const std::string old_name = cb_.division_name;
  ChooseDivision(r_);
  hint_line();
  if (name_on_row_22_) {
    s_.color(cb_.colour_text, cb_.colour_background);
    // The old name goes first, so that a shorter new one leaves none of it behind.
    const int old_len = static_cast<int>(old_name.size());
    // A name ends in column 77. An old one of 20 characters clears columns 58 to 78, and a new one
    // of 12 then starts in 66. The limits keep the column at 1 or more.
    put(22, std::max(78 - old_len, 1), std::string(static_cast<size_t>(std::min(old_len + 1, 78)), ' '));
    const int len = static_cast<int>(cb_.division_name.size());
    put(22, std::max(78 - len, 1), cb_.division_name);
  }
}

ProgramMenuOut Menu::run() {
  ProgramMenuOut out{in_.key, in_.choice};
  count_ = std::clamp(in_.count, 0, kMaxActions);

  // What a previous program left on its status rows goes.
  for (int row : {1, 23, 24}) {
    std::string t = s_.row_text(row);
    for (const char* w : {"wait", "Printing", "Working", "Relinking"})
      if (t.find(w) != std::string::npos) {
        blank_row(row);
        break;
      }
  }
  const std::string& name = cb_.division_name;
  const int len = static_cast<int>(name.size());
  // Looks over the same columns division_dialog() later clears. A name of 78 or more would start
  // left of column 1 and is not looked for.
  if (len > 0 && len < 78) name_on_row_22_ = s_.text(22, 78 - len, len + 1).find(name) != std::string::npos;

  size_t longest = 0;
  for (int i = 0; i < count_ && i < static_cast<int>(in_.actions.size()); ++i)
    longest = std::max(longest, in_.actions[static_cast<size_t>(i)].size());
  // The longest action plus 13 columns, but at least 37 so the prompt fits: 20 characters give 33,
  // raised to 37; 30 give 43.
  width_ = std::clamp(static_cast<int>(longest) + 13, 37, 73);
  hint_line();
  draw();

  // A numeric choice passed in puts the bar back on that action. "M", an empty choice or a number
  // beyond the count starts at the first.
  int bar = 1;
  if (!in_.choice.empty() && std::all_of(in_.choice.begin(), in_.choice.end(), ::isdigit))
    bar = std::atoi(in_.choice.c_str());
  if (bar < 1 || bar > count_) bar = 1;

  auto is = [](const std::string& k, const std::string& code) { return !code.empty() && k == code; };
  for (;;) {
    if (count_ > 0) draw_action(bar, true);
    cursor_to_prompt();
    std::string k = r_.kb().read_key();
    // Only single characters are folded, so m, d and p work while the longer names of special keys
    // keep their case.
    if (k.size() == 1) k[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    // A raw escape is turned into the configured exit key, so the test further down covers both.
    if (k == "\x1b") k = cb_.key_exit;

    auto choose = [&](int n) {
      s_.show_cursor(false);
      out.choice = std::to_string(n);
      out.key.clear();
      return out;
    };
    if (k.size() == 1 && std::isdigit(static_cast<unsigned char>(k[0]))) {
      // 0 stands for the tenth action. With three actions it becomes 10, fails the test below and
      // rings.
      int n = k[0] == '0' ? 10 : k[0] - '0';
      if (n <= count_) return choose(n);
      r_.kb().bell();
    } else if (k == "\r" || is(k, cb_.key_page_down)) {
      if (count_ > 0) return choose(bar);
      r_.kb().bell();
    } else if (is(k, cb_.key_down) || is(k, cb_.key_up) || is(k, cb_.key_first_field) ||
               is(k, cb_.key_last_field)) {
      if (count_ == 0) continue;
      // The old bar goes back to plain text here; the top of the loop paints the new one. Up and
      // Down wrap around at the ends.
      draw_action(bar, false);
      if (is(k, cb_.key_down))
        bar = bar == count_ ? 1 : bar + 1;
      else if (is(k, cb_.key_up))
        bar = bar == 1 ? count_ : bar - 1;
      else if (is(k, cb_.key_first_field))
        bar = 1;
      else
        bar = count_;
    } else if (k == "M") {
      // M works whatever the count and is only reported; opening the master menu is up to the
      // caller.
      s_.show_cursor(false);
      out.choice = "M";
      out.key.clear();
      return out;
    } else if (k == "D") {
      date_dialog();
    } else if (k == "P" && cb_.division_count > 1) {
      division_dialog();
    } else if (is(k, cb_.key_shell)) {
      ShellToDos(r_);
    } else if (is(k, cb_.key_exit) || is(k, cb_.key_page_up)) {
      s_.show_cursor(false);
      // Page Up is reported as the exit key as well, so the caller has one key to test. The choice
      // stays as it was passed in.
      out.key = cb_.key_exit;
      return out;
    } else {
      r_.kb().bell();
    }
  }
}

}  // namespace

ProgramMenuOut RunProgramMenu(Run& r, const ProgramMenuIn& in) {
  Menu m(r, in);
  return m.run();
}

}  // namespace cvx
