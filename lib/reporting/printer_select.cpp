/*
 * Lets the operator confirm the printer in force, cancel, or open a set-up box for printer,
 * condensed print, form length and port. While this runs the choice is a row of the printer table;
 * the context block carries the resulting code, control strings, page length and port onward. The
 * box changes printer, control strings and port at once, so copies are taken first and put back if
 * the save question is answered "N". Printing to the screen skips the questions and is undone at
 * the start of the next call.
 */
#include "lib/reporting/printer_select.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "lib/common.h"
#include "lib/screen/field_editor.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/screen/option_window.h"
#include "lib/printing/print_job.h"
#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

std::string esc(const char* s) { return "\x1b" + std::string(s); }
std::string b(int v) { return std::string(1, static_cast<char>(v)); }
// For codes whose second byte is easier to give as a number, such as 34, the double quote.
std::string esc_b(int v) { return "\x1b" + b(v); }

// Ten empty strings: printing with them sends no control codes.
const PrinterControls kNone{};

// Ten strings of rows 7 and 10.
PrinterControls ibm_pro() { return {b(15), b(18), b(14), b(20), b(14), b(20), esc("G"), esc("H"), esc(":"), b(18)}; }
// Rows 11 and 13.
PrinterControls star_sp300() { return {esc("M"), esc("P"), b(14), b(20), b(14), b(20), esc("E"), esc("F"), esc("P"), esc("P")}; }

// A row's place is its number: entry 0 is row 1. Stored printer codes, load_row() and
// DefaultFormLength() all rely on it, so inserting or moving an entry changes what they refer to.
const std::array<PrinterEntry, kPrinterRows>& table() {
  static const std::array<PrinterEntry, kPrinterRows> t = {{
      {"Okidata Printer", "Okidata Printer", {b(29), b(30), b(31), b(30), b(31), b(29), esc("T"), esc("I"), b(28), b(30)}},
      // Expanded print on this family is a pitch of half the normal (5) or half the condensed (8.33).
      {"Hewlett Packard Laser Jet 4 Printer", "HP Laser 4 Printer",
       {esc("&k2S"), esc("&k0S"), esc("(s5H"), esc("&k0S"), esc("(s8.33H"), esc("&k2S"), "", "", esc("&k4S"), esc("&k0S")}},
      {"Toshiba Printer", "Toshiba Printer",
       {esc("["), esc("]"), esc("!"), esc_b(34), esc("[") + esc("!"), esc_b(34), esc("K4"), esc("M"), esc("E10"), esc("E12")}},
      {"Epson compatible Printer", "Epson compatible Printer", {b(15), b(18), b(14), b(20), b(14), b(20), esc("G"), esc("H"), esc("M"), esc("P")}},
      {"Hewlett Packard Laser Jet II Printer", "HP Laser II Printer",
       {esc("&k2S") + b(10), esc("&k0S"), esc("(s10h3B"), esc("(s16h3B"), esc("(s10h3B"), esc("(s16h3B"), "", "", esc("(s12H"), esc("(s10H")}},
      {"Word Processing Printer", "Word Processing Printer", kNone},
      {"IBM Pro Printer", "IBM Pro Printer", ibm_pro()},
      {"C. Itoh Printer", "C. Itoh Printer", {esc("Q"), esc("N"), b(14), b(15), b(14), b(15), esc("!"), esc_b(34), esc("E"), esc("N")}},
      {"Citizen IDP-35XX Printer", "Citizen IDP-35XX Printer", {b(15), b(14), b(14), b(15), b(14), b(15), "", "", "", ""}},
      {"DH Technologies Printer", "DH Technologies Printer", ibm_pro()},
      {"Star SP300 Printer", "Star SP300 Printer", star_sp300()},
      {"Star SP600 Printer", "Star SP600 Printer", {b(15), b(18), esc_b(14), b(20), esc_b(14), b(20), "", "", "", ""}},
      {"Star DP8340RC Printer", "Star DP8340RC Printer", star_sp300()},
      {"Canon LBP-8III Laser Beam Printer", "Canon Laser Printer",
       {esc("('$2") + esc("[?1666 K"), esc("(%$2") + esc("[0 K"), esc("[100;200 B"), esc("[100;100 B"), esc("[100;200 B"),
        esc("[100;100 B"), "", "", esc("[1 K") + esc("[2y"), esc("(%$2") + esc("[0 K")}},
      {"Print to Screen", "Print to Screen", kNone},
      {"User Defined Printer", "User Defined Printer", kNone},
      {"No change", "", kNone},
  }};
  return t;
}

// Choices 1 to 4 are ports and 5 to 8 spool destinations. The two lists below follow the same
// order, so choice 3 is kPortFields[2] and choice 7 is kSpoolFiles[2].
const char* const kPorts[8] = {"LPT1:", "LPT2:", "COM1:", "COM2:",
                               "Local Printer 1", "Local Printer 2", "Server Printer 1", "Server Printer 2"};
const char* const kPortFields[4] = {"LPT1", "LPT2", "COM1", "COM2"};
const char* const kSpoolFiles[4] = {"LOCAL1", "LOCAL2", "NETWORK1", "NETWORK2"};

const std::string kContinue = ". Press <space> to continue. ";

constexpr int kBoxTop = 14, kBoxBottom = 23, kBoxLeft = 5, kBoxRight = 76;
constexpr int kQuestionCol = 19, kAnswerCol = 65, kHelpRow = 22, kHelpCol = 13;
// 76 - 13 = 63 characters, so a help text ends in column 75, just inside the frame.
constexpr int kHelpWidth = kBoxRight - kHelpCol;  // up to the frame
constexpr uint8_t kShade = 176;

// In the default rounding mode halves go to the even neighbour: 10.5 gives 10 and 11.5 gives 12.
int round_even(double x) { return static_cast<int>(std::nearbyint(x)); }

// The sign of a stored code is ignored here. Result 0 means no known printer, and then no ready
// message is shown.
int row_of_code(int code) {
  code = std::abs(code);
  if (code == kUserDefinedCode) return kUserDefinedRow;
  return code >= 1 && code <= kUserDefinedRow ? code : 0;
}
int code_of_row(int row) { return row == kUserDefinedRow ? kUserDefinedCode : row; }

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

void put(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.print(text);
}

// The order must match the list in set_controls(), because values are paired by index. The set-up
// box also uses these pointers to copy the ten strings and put them back.
std::array<std::string*, 10> control_fields(ContextBlock& cb) {
  return {&cb.prn_condensed_on,     &cb.prn_condensed_off,     &cb.prn_expanded_on, &cb.prn_expanded_off,
          &cb.prn_cond_expanded_on, &cb.prn_cond_expanded_off, &cb.prn_double_on,   &cb.prn_double_off,
          &cb.prn_12cpi,            &cb.prn_10cpi};
}

void set_controls(ContextBlock& cb, const PrinterControls& c) {
  const std::array<const std::string*, 10> from = {&c.condensed_on,     &c.condensed_off,     &c.expanded_on, &c.expanded_off,
                                                   &c.cond_expanded_on, &c.cond_expanded_off, &c.double_on,   &c.double_off,
                                                   &c.cpi12,            &c.cpi10};
  auto to = control_fields(cb);
  for (size_t i = 0; i < to.size(); ++i) *to[i] = *from[i];
}

// The state of one selection. run() drives it, and setup_screen() calls the box, the questions and
// the save step in turn; row_ and the block's printer code are kept in step through set_row().
class Selection {
 public:
  Selection(Run& r, int save_mode, int setup_mode, int message_row)
      : r_(r), cb_(r.cb), s_(r.scr()), save_mode_(save_mode), setup_mode_(setup_mode), msg_row_(message_row) {}

  void run() {
    // Kept with its sign, since the code set at the end takes its sign from here.
    entry_code_ = cb_.printer_code;
    report_ = InReportMode(r_);
    row_ = row_of_code(entry_code_);

    // The last choice was the screen, which emptied the control strings and set a page of 32000
    // lines. The printer code was left alone, so the real printer's strings and length can be
    // loaded again from its row.
    if (cb_.print_to_screen != 0) {
      cb_.print_to_screen = 0;
      load_row(row_);
      // Lengths 3 to 99 are used: a saved 60 stays 60, while a saved 0 on row 4 becomes 66.
      const int saved = cb_.printer_slots[0].form_length;
      // A set-up never saved holds no length; a page of 0 lines would head every line.
      cb_.page_length = static_cast<int16_t>(saved > 2 && saved < 100 ? saved : DefaultFormLength(row_));
    }

    show_ready();
    for (;;) {
      std::string k = r_.kb().read_key();
      // Esc cancels whatever key is configured as the exit key.
      if (k == "\x1b") k = cb_.key_exit;
      if (k == " " || k == "\r") {
        blank_ready();
        break;
      }
      if (is(k, cb_.key_exit)) {
        blank_ready();
        s_.color_fg(cb_.colour_message);
        put(s_, msg_row_, 22, "Printing cancelled. Please wait ...");
        // For this one return program, cancelling leaves the loop and returns to the caller
        // instead of going to the menu.
        if (cb_.return_program == "ZRJA" + cb_.program_suffix) break;
        // The next program gets the printer in force, as a leaving report program hands it on.
        cb_.printer_code = static_cast<int16_t>(std::abs(code_of_row(row_)));
        CloseProgramFiles(r_);
        ClosePrintFile(r_);
        chain_to(r_, "MENU");
      }
      // Needs a non-zero set-up mode. If the list is left without a choice, the message row stays
      // blank and the loop goes on waiting for a key.
      if (setup_mode_ != 0 && is(k, cb_.key_ignored)) {
        blank_ready();
        const Outcome o = setup_screen();
        if (o == Outcome::Screen) break;
        if (o == Outcome::Printer) show_ready();
      }
    }

    if (cb_.print_to_screen != 0) {
      // The screen is not stored as a printer: the code from the start goes back, so the next call
      // finds the real printer.
      cb_.printer_code = static_cast<int16_t>(entry_code_);
    } else {
      const int code = code_of_row(row_);
      // A negative code at the start stays negative: -3 with row 7 chosen gives -7.
      cb_.printer_code = static_cast<int16_t>(entry_code_ < 0 ? -code : code);
    }
  }

 private:
  enum class Outcome { NoChange, Screen, Printer };

  // A key that is not configured is an empty string and must match nothing; otherwise the empty
  // exit key that the field editor can return would count as that key.
  static bool is(const std::string& k, const std::string& key) { return !key.empty() && k == key; }

  void set_row(int row) {
    row_ = row;
    const int code = code_of_row(row);
    cb_.printer_code = static_cast<int16_t>(entry_code_ < 0 ? -code : code);
  }

  // Column and length are remembered so that blank_ready() erases exactly this text. For row 4 the
  // text has 59 characters, and 40 - 29.5 = 10.5 puts it in column 10. A row without a message
  // leaves the length at 0, and nothing is erased later.
  void show_ready() {
    ready_len_ = 0;
    if (row_ < 1 || row_ > kUserDefinedRow) return;
    const std::string text = std::string("Ready ") + table()[static_cast<size_t>(row_ - 1)].ready_name + kContinue;
    ready_len_ = static_cast<int>(text.size());
    ready_col_ = std::max(1, round_even(40 - ready_len_ / 2.0));
    put(s_, msg_row_, ready_col_, text);
  }

  void blank_ready() {
    if (ready_len_ > 0) put(s_, msg_row_, ready_col_, std::string(static_cast<size_t>(ready_len_), ' '));
    ready_len_ = 0;
  }

  // Step 7: a row's control strings (and, for the screen, SCREEN.REP as file 99).
  void load_row(int row) {
    // Rows that fit neither branch leave the block's control strings as they are.
    if (row >= 1 && row <= 14) {
      set_controls(cb_, table()[static_cast<size_t>(row - 1)].controls);
    } else if (row == kScreenRow) {
      set_controls(cb_, kNone);
      // The file is opened in report mode only; pick_printer() refuses the screen row outside it.
      if (report_) OpenScreenReportFile(r_);
    }
  }

  // Centred on the message row until the space bar.
  void refuse(const std::string& why) {
    const std::string text = why + kContinue;
    // The function gives the number of blanks before the text, so the text itself starts one
    // column further on.
    const int col = CenteredColumnBlanks(static_cast<int>(text.size())) + 1;
    s_.color_fg(cb_.colour_message);
    put(s_, msg_row_, col, text);
    while (r_.kb().read_key() != " ") {
    }
    put(s_, msg_row_, col, std::string(text.size(), ' '));
    s_.color_fg(cb_.colour_text);
  }

  // Returns the chosen row, or 0 for "No change" and for a choice outside the list. The two
  // refusals open the list again, so the user defined row is never returned.
  int pick_printer() {
    for (;;) {
      PickOptionsIn in;
      in.title = "P R I N T E R S";
      in.count = kPrinterRows;
      for (const auto& e : table()) in.options.push_back(e.list_name);
      in.answer = "A";  // letter mode
      // With no known printer row_ is 0, and the list then starts at its first line.
      in.choice = row_ >= 1 ? row_ : 1;
      const PickOptionsOut out = PickOptions(r_, in);
      const int c = out.choice;
      if (c == kScreenRow && !report_) {
        refuse("ASCII file transfer not supported");
        continue;
      }
      if (c == kUserDefinedRow) {
        refuse("Set up in initialization");
        continue;
      }
      return c >= 1 && c < kPrinterRows ? c : 0;
    }
  }

  // The order matters: copies of the old settings, then the screen area, then the new row, which
  // draw_box() needs for the title and load_row() for the control strings.
  Outcome setup_screen() {
    const int chosen = pick_printer();
    if (chosen == 0) return Outcome::NoChange;
    if (chosen == kScreenRow) {
      load_row(kScreenRow);
      cb_.page_length = 32000;
      // This flag makes the next run() restore the printer's strings and page length.
      cb_.print_to_screen = -1;
      return Outcome::Screen;
    }

    // What "N" to the save question puts back.
    old_row_ = row_;
    // The port is copied as well, because the third question can change it before the save
    // question is reached.
    old_port_ = cb_.printer_port;
    {
      auto f = control_fields(cb_);
      for (size_t i = 0; i < f.size(); ++i) old_controls_[i] = *f[i];
    }

    std::string saved;
    // One column to the left and one row below the frame are included, because the box's shadow is
    // drawn there.
    SaveScreenArea(r_, kBoxTop, kBoxLeft - 1, kBoxBottom + 1, kBoxRight, saved);
    set_row(chosen);
    draw_box();
    load_row(chosen);

    questions();

    RestoreScreenArea(r_, kBoxTop, kBoxLeft - 1, saved);
    s_.color(cb_.colour_text, cb_.colour_background);

    // The report goes to the port now in force, not to a fixed one.
    if (report_ && PrintFilePort(r_) != PrinterPortOf(cb_)) OpenPrintFile(r_, PrinterDeviceName(cb_));
    return Outcome::Printer;
  }

  void box_colours() {
    if (cb_.colour_display != 0)
      s_.color(4, 0);
    else
      s_.color(7, 0);
  }

  void draw_box() {
    // 76 - 5 - 1 = 70 characters between the two frame characters, so a line fills columns 5 to
    // 76.
    const int inner = kBoxRight - kBoxLeft - 1;
    auto line = [&](const std::string& l, const std::string& mid, const std::string& rt) {
      std::string t = l;
      for (int i = 0; i < inner; ++i) t += mid;
      return t + rt;
    };
    const auto& b2 = cb_.box2_chars;
    const auto& b3 = cb_.box3_chars;
    box_colours();
    put(s_, kBoxTop, kBoxLeft, line(b2[0], b2[5], b2[1]));
    for (int y = kBoxTop + 1; y < kBoxBottom; ++y) {
      // The dividers part the printer name in row 15, the questions in rows 17 to 20 and the help
      // text in row 22.
      if (y == 16 || y == 21)
        put(s_, y, kBoxLeft, line(b2[6], b3[1], b2[7]));
      else
        put(s_, y, kBoxLeft, line(b2[4], " ", b2[4]));
    }
    put(s_, kBoxBottom, kBoxLeft, line(b2[2], b2[5], b2[3]));
    const std::string shade(1, static_cast<char>(kShade));
    for (int y = kBoxTop + 1; y <= kBoxBottom + 1; ++y) put(s_, y, kBoxLeft - 1, shade);
    // The shadow falls to the left and below: 72 characters from column 4 to column 75.
    put(s_, kBoxBottom + 1, kBoxLeft - 1, std::string(static_cast<size_t>(kBoxRight - kBoxLeft + 1), static_cast<char>(kShade)));

    std::string name = table()[static_cast<size_t>(row_ - 1)].list_name;
    // Short names are spread out with a blank after each letter: "Star SP300 Printer" grows from
    // 18 to 36 characters and starts in column 23.
    if (name.size() < 24) {
      std::string spaced;
      for (char c : name) {
        spaced += c;
        spaced += ' ';
      }
      name = spaced;
    }
    s_.color_fg(cb_.colour_text);
    put(s_, 15, std::max(kBoxLeft + 1, round_even((80 - static_cast<double>(name.size())) / 2) + 1), name);
    static const char* const q[4] = {
        "Should wide reports be printed in condensed?  Yes",
        "What is the length (lines) of the forms?      ",
        "Do you wish to switch printer port?           No",
        "Would you like to test your printer (y/n)?    No",
    };
    // Each question is padded to 46 characters, so its drawn answer starts in column 19 + 46 = 65,
    // where the field editor and answer_echo() write later.
    for (int i = 0; i < 4; ++i) put(s_, 17 + i, kQuestionCol, q[i]);
  }

  void help(const std::string& text) {
    s_.color_fg(cb_.colour_text);
    std::string t = text;
    // Cut or padded to the full width, so a shorter text wipes out the one before it.
    t.resize(static_cast<size_t>(kHelpWidth), ' ');
    put(s_, kHelpRow, kHelpCol, t);
  }

  void answer_echo(int row, const std::string& yn) {
    s_.color_fg(cb_.colour_text);
    // The blank after "No" covers the last letter of an earlier "Yes".
    put(s_, row, kAnswerCol, yn == "Y" ? "Yes" : "No ");
  }

  // q is the current question: 1 to 4 are the lines of the box and 5 is the save step. The key
  // that ended a field decides where to go next, so the operator can move back and forth.
  // Condensed and form length stay in local variables until save_step() stores them.
  void questions() {
    std::string condensed = cb_.print_condensed == -1 ? "Y" : "N";
    const int default_length = DefaultFormLength(row_);
    // A page length outside 1 to 99, such as 0, starts the question at the printer's default.
    int form = cb_.page_length >= 1 && cb_.page_length <= 99 ? cb_.page_length : default_length;

    int q = 1;
    for (;;) {
      if (q == 5) {
        const std::string k = save_step(condensed, form);
        if (k.empty() || is(k, cb_.key_down)) return;
        if (is(k, cb_.key_first_field)) q = 1;
        else q = 4;  // key_up and key_last_field; key_exit asked the step again inside
        continue;
      }
      EditFieldIn in;
      // Questions 1 to 4 stand in rows 17 to 20.
      in.row = 16 + q;
      in.column = kAnswerCol;
      in.exit_mode = -1;
      if (q == 2) {
        help("Default length is " + std::to_string(default_length) + " lines per page.");
        in.length = 2;
        in.numeric = -1;
        in.display_width = 2;
        in.value = std::to_string(form);
      } else {
        static const char* const texts[4] = {"Condensed print allows 132 characters per line.", "",
                                             "Change default port to which reports are sent.",
                                             "Test printer settings and controls."};
        help(texts[q - 1]);
        in.length = 1;
        in.yes_no = -1;
        in.display_width = 3;
        // Questions 3 and 4 start an action instead of holding a setting, so they begin at "N"
        // each time and passing through does not repeat the action.
        in.value = q == 1 ? condensed : "N";
      }
      const EditFieldOut out = EditField(r_, in);
      const std::string v = trim(out.value);
      if (q == 1) {
        // A blank answer counts as "Y".
        condensed = v.empty() ? "Y" : v;
        answer_echo(17, condensed);
      } else if (q == 2) {
        if (v.empty()) {
          form = default_length;
        } else {
          // Text that is no number gives 0 and is refused along with 1 and 2; 3 to 99 pass.
          const double n = std::atof(v.c_str());
          if (!(n > 2 && n < 100)) continue;  // asked again, whatever key ended it
          form = round_even(n);
        }
        s_.color_fg(cb_.colour_text);
        std::string shown = std::to_string(form);
        // A one-digit length gets a blank, which covers the second digit of the old one.
        shown.resize(2, ' ');
        put(s_, 18, kAnswerCol, shown);
      } else if (q == 3) {
        answer_echo(19, v == "Y" ? "Y" : "N");
        if (v == "Y") port_window();
      } else {
        answer_echo(20, v == "Y" ? "Y" : "N");
        if (v == "Y") test_page(condensed, form);
      }
      const std::string& k = out.exit_key;
      // Down or a plain end of the field goes on, and after question 4 that leads to the save
      // step. Up stays at question 1, and a key not listed here asks the same question again.
      if (k.empty() || is(k, cb_.key_down)) ++q;
      else if (is(k, cb_.key_up)) q = q > 1 ? q - 1 : 1;
      else if (is(k, cb_.key_first_field)) q = 1;
      else if (is(k, cb_.key_last_field)) q = 4;
      else if (is(k, cb_.key_exit)) q = 5;
    }
  }

  // Returns the key that ended the step.
  std::string save_step(const std::string& condensed, int form) {
    for (;;) {
      help("Save above settings (y/n)?");
      std::string answer = "Y", key;
      // In save mode -1 nothing is asked: the answer stays "Y" and the key empty, so the settings
      // are stored and the step returns at once.
      if (save_mode_ != -1) {
        EditFieldIn in;
        in.row = kHelpRow;
        in.column = kAnswerCol;
        in.length = 1;
        in.yes_no = -1;
        in.exit_mode = -1;
        in.display_width = 3;
        in.value = "Y";
        const EditFieldOut out = EditField(r_, in);
        // Only "N" rejects the settings; a blank answer saves them.
        answer = trim(out.value) == "N" ? "N" : "Y";
        key = out.exit_key;
      }
      if (answer == "Y") {
        // All three slots get the same form length, but the condensed answer goes to the first
        // alone. The block's own two values are then taken from that slot.
        for (int i = 0; i < 3; ++i) {
          PrinterSlot& sl = cb_.printer_slots[static_cast<size_t>(i)];
          sl.number = 0;
          sl.mode = cb_.close_mode;
          sl.option = "N";
          sl.form_length = static_cast<int16_t>(form);
          sl.condensed = i == 0 ? condensed : "N";
        }
        cb_.print_condensed = static_cast<int16_t>(cb_.printer_slots[0].condensed == "Y" ? -1 : 0);
        cb_.page_length = cb_.printer_slots[0].form_length;
      } else {
        // Condensed and page length need no putting back, as they are written to the block only on
        // "Y".
        set_row(old_row_);
        cb_.printer_port = old_port_;
        auto f = control_fields(cb_);
        for (size_t i = 0; i < f.size(); ++i) *f[i] = old_controls_[i];
      }
      // Any other key, key_exit included, asks the save question again.
      if (key.empty() || is(key, cb_.key_down) || is(key, cb_.key_up) || is(key, cb_.key_first_field) ||
          is(key, cb_.key_last_field))
        return key;
    }
  }

  void port_window() {
    PrinterChoiceMemory& mem = RememberedPrinterChoice(r_);
    PickOptionsIn in;
    in.title = "Printer Ports";
    in.count = 8;
    for (const char* p : kPorts) in.options.push_back(p);
    in.answer = "";  // number mode
    // The window opens at the port picked last, or at the first one if none is remembered.
    in.choice = mem.last_port >= 1 ? mem.last_port : 1;
    const int fg = s_.fg(), bg = s_.bg();
    const PickOptionsOut out = PickOptions(r_, in);
    s_.color(fg, bg);
    const int c = out.choice;
    if (c >= 1 && c <= 4) {
      mem.last_port = c;
      cb_.printer_port = kPortFields[c - 1];
    } else if (c >= 5 && c <= 8) {
      mem.last_port = c;
      // Choice 7 gives kSpoolFiles[2], "NETWORK1". The printer port in the block is not changed by
      // a spool choice.
      spool_destination(kSpoolFiles[c - 5]);
    } else {
      // A window left without a valid choice sets the first parallel port and leaves the
      // remembered choice alone.
      cb_.printer_port = "LPT1";
    }
  }

  // Step 6: the site's command file for the destination, run once; its name is fixed, so no typed
  // text reaches the shell.
  void spool_destination(const std::string& name) {
    const int fg = s_.fg(), bg = s_.bg();
    s_.locate(25, 1);
    s_.print(std::string(79, ' '));
    ShowMessageAndWait(r_, "Will execute network spool command in " + name + ".BAT.", 25, 0);
    const int crow = s_.cursor_row(), ccol = s_.cursor_col();
    std::string screen;
    // The whole screen is kept, because the command may write over it while the program's own
    // screen is suspended.
    SaveScreenArea(r_, 1, 1, 25, 80, screen);
    s_.color(7, 0);
    const std::string path = r_.st.host_path(name + ".BAT");
    bool present = false;
    {
      // A missing or empty command file is not run. The File object is destroyed at the end of
      // this block, before the shell uses the same file.
      std::unique_ptr<File> f;
      uint64_t size = 0;
      present = !path.empty() && r_.st.fs().open(path, Share::Shared, false, &f) == FsStatus::Ok && f &&
                f->size(&size) == FsStatus::Ok && size > 0;
    }
    if (present) {
      s_.suspend();
      r_.st.shell().run_file(path);
      s_.resume();
    }
    RestoreScreenArea(r_, 1, 1, screen);
    s_.locate(crow, ccol);
    s_.color(fg, bg);
    RememberedPrinterChoice(r_).spool_destination = name;
  }

  // Prints a sample page with the settings as they stand in the box, even before they are saved:
  // the form length and condensed answer come as arguments, the control strings and port from the
  // block. The block's page length is replaced for the duration and put back at the end.
  void test_page(const std::string& condensed, int form) {
    ContextBlock& cb = cb_;
    const bool cond = condensed == "Y";
    // Stays in force until the function returns.
    DeviceOutputScope device(r_);
    const PrintTarget t = PrintTarget::Device;
    // The page the user is setting up, not one a screen report left behind.
    const int16_t page_length = cb.page_length;
    cb.page_length = static_cast<int16_t>(form);

    int page = 0, line = 0;
    AdvanceToNewPage(r_, page, line);
    BracketPrintJob(r_, 1, cb.print_spool, -1);
    // The heading is 132 characters wide, so it is condensed if that was chosen. The mode is
    // switched off again before the samples, or "Normal." would come out condensed.
    if (cond) PrintControl(r_, cb.prn_condensed_on, t);
    PrintText(r_, cb.company_name, t);
    PrintTab(r_, 125, t);
    PrintLine(r_, "Page   1", t);
    PrintText(r_, DottedDate(cb.accounting_date), t);
    PrintReportTitle(r_, "Printer Settings", 132, cond ? -1 : 0);
    PrintLine(r_, "", t);
    PrintLine(r_, std::string(132, '-'), t);
    PrintLine(r_, "", t);
    if (cond) PrintControl(r_, cb.prn_condensed_off, t);
    auto at30 = [&](const std::string& text) {
      PrintTab(r_, 30, t);
      PrintLine(r_, text, t);
    };
    // Each sample carries its own on and off strings, so one style does not run into the next. The
    // combined one switches expanded off before condensed, the reverse of how they were switched
    // on.
    for (const std::string& sample :
         {std::string("Normal."), cb.prn_condensed_on + "Condensed." + cb.prn_condensed_off,
          cb.prn_expanded_on + "Expanded." + cb.prn_expanded_off,
          cb.prn_condensed_on + cb.prn_cond_expanded_on + "Condensed-Expanded." + cb.prn_cond_expanded_off +
              cb.prn_condensed_off,
          cb.prn_double_on + "Double Strike." + cb.prn_double_off,
          cb.prn_12cpi + "12 Characters Per Inch." + cb.prn_10cpi, std::string("Normal again.")}) {
      at30(sample);
      PrintLine(r_, "", t);
    }
    PrintLine(r_, "", t);
    at30(std::string("You have chosen '") + table()[static_cast<size_t>(row_ - 1)].ready_name + "' printer.");
    at30(std::string("Wide reports will") + (cond ? " " : " not ") + "be printed in condensed mode.");
    at30("Length of page is " + std::to_string(form) + " lines.");
    const std::string& spool = RememberedPrinterChoice(r_).spool_destination;
    at30(spool.empty() ? "All reports will be sent to local port."
                       : "All reports will be sent to port '" + spool + "'.");
    page = 0;
    line = 24;
    AdvanceToNewPage(r_, page, line);
    // Closes the job that the call with -1 opened above.
    BracketPrintJob(r_, 1, cb.print_spool, 0);
    cb.page_length = page_length;
  }

  Run& r_;
  ContextBlock& cb_;
  Screen& s_;
  const int save_mode_, setup_mode_, msg_row_;
  int entry_code_ = 0;
  bool report_ = false;
  // Row in the printer table, counted from 1; 0 when the code names no known printer.
  int row_ = 0;
  // A length of 0 means that no ready message is on the screen.
  int ready_col_ = 1, ready_len_ = 0;
  // From here on, the settings before the box was opened, used when the save question is answered
  // "N".
  int old_row_ = 0;
  std::string old_port_;
  std::array<std::string, 10> old_controls_;
};

}  // namespace

const PrinterEntry& PrinterListEntry(int row) {
  // A row outside the table is answered with the last entry, "No change", whose ready name and
  // control strings are empty.
  if (row < 1 || row > kPrinterRows) row = kPrinterRows;
  return table()[static_cast<size_t>(row - 1)];
}

// Tied to the table's order: rows 2, 5 and 14 are the laser printers, with 60 lines a page, and
// the others get 66.
int DefaultFormLength(int row) { return row == 2 || row == 5 || row == 14 ? 60 : 66; }

void SelectPrinter(Run& r, int save_mode, int setup_mode, int /*unused*/, int message_row) {
  Selection(r, save_mode, setup_mode, message_row).run();
}

}  // namespace cvx
