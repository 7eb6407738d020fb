/*
 * Shows the suite's programs in two columns and chains to the one picked by letter or with the
 * bar. After drawing the screen, the menu loops on one key at a time: each key first clears an
 * earlier message, then moves the bar, changes the division, starts a program or ends the session.
 * Picking a program that is not installed leaves a message and stays in the loop. The division
 * shown is the one in the context block, which goes along to the program started.
 */
#include "suite/menu/menu.h"

#include <cctype>
#include <string>

#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/screen/program_menu.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"

namespace cvx {

CVX_PROGRAM("MENU", run_menu);

// The position decides both letter and place, so inserting an entry shifts the letters of those
// after it. ZQWS has index 15 and therefore letter P, in the second column on row 5 + 15 % 10 =
// 10.
const std::array<MenuEntry, 20> kMenuEntries = {{
    {"ZQMT", "Item maintenance"},
    {"ZQPA", "Price adjustment"},
    {"ZQTR", "Default tax rates"},
    {"ZQVW", "Item display"},
    {"ZQTX", "Stock transaction entry"},
    {"ZQSN", "Serial inventory entry"},
    {"ZQMN", "Reports menu"},
    {"ZQRE", "Inventory reports"},
    {"ZQLB", "Product warehouse and pricing labels"},
    {"ZQLS", "Label set-up"},
    {"ZQLD", "Transactions ledger"},
    {"ZQSQ", "Serial inventory requirement report"},
    {"ZQOV", "Stock overview report"},
    {"ZQPM", "Special promotions report"},
    {"ZQVR", "Stocktaking variance report"},
    {"ZQWS", "Physical stock worksheet"},
    {"ZQTL", "Utilities"},
    {"ZQMD", "Multi-division creation"},
    {"ZQPG", "History purge"},
    {"ZQYE", "Year-end closing"},
}};

namespace {

// Ten entries from row 5 fill rows 5 to 14, inside the frame that `draw` puts at fixed rows 3 to
// 16. A longer column needs the frame and the hint lines moved too.
constexpr int kPerColumn = 10;
constexpr int kFirstRow = 5;
constexpr int kEntryWidth = 38;
constexpr int kMessageRow = 21;
constexpr int kCount = static_cast<int>(kMenuEntries.size());
// The same key as key_extra_2 in the block, but fixed here, so it does not follow a change made
// there.
const std::string kDivisionKey = key::f(6);

// A blank between the columns, so that the longest name of the first does not run into the second.
int entry_col(int i) { return i < kPerColumn ? 3 : 42; }
int entry_row(int i) { return kFirstRow + i % kPerColumn; }

std::string entry_text(int i) {
  std::string t = std::string(1, static_cast<char>('A' + i)) + " " + kMenuEntries[i].name;
  // Pads or cuts to a fixed width so the highlight has an even length. The first column covers 3
  // to 40 and the second 42 to 78. "I Product warehouse and pricing labels" fills its 38
  // characters exactly.
  t.resize(i < kPerColumn ? kEntryWidth : kEntryWidth - 1, ' ');
  return t;
}

class Menu {
 public:
  explicit Menu(Run& r) : r_(r), s_(r.scr()), cb_(r.cb) {}

  // The loop has no exit of its own: the menu is left through end_session or through the chain
  // made in `choose`. `choose` comes back when the program is not installed, and the loop then
  // waits for the next key.
  [[noreturn]] void run() {
    draw();
    int sel = 0;
    show_entry(sel, true);
    for (;;) {
      const std::string k = r_.kb().read_key();
      // Comes before the key is acted on, so that a message set by `choose` stays until the
      // following key.
      clear_message();
      int next = sel;
      // Esc is tested beside the block's exit key, so it ends the session even if the block names
      // another key.
      if (k == cb_.key_exit || k == key::kEsc) end_session();
      if (k == kDivisionKey) {
        choose_division();
        continue;
      }
      if (k == key::kEnter) {
        choose(sel);
        continue;
      }
      // The size test keeps out keys whose code is longer than one character. A letter past the
      // last entry, such as U, is ignored.
      if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]))) {
        int i = std::toupper(static_cast<unsigned char>(k[0])) - 'A';
        if (i >= 0 && i < kCount) {
          // The bar moves before the program is chosen, so it rests on the chosen entry if
          // `choose` returns.
          show_entry(sel, false);
          sel = i;
          show_entry(sel, true);
          choose(sel);
        }
        continue;
      }
      // Adding kCount - 1 steps back without going negative: from 0 it gives 19. Left and right
      // share one formula, 3 to 13 and 13 back to 3, which works because there are exactly two
      // full columns.
      if (k == cb_.key_up) next = (sel + kCount - 1) % kCount;
      else if (k == cb_.key_down) next = (sel + 1) % kCount;
      else if (k == cb_.key_left || k == cb_.key_right) next = (sel + kPerColumn) % kCount;
      else if (k == cb_.key_first_field || k == cb_.key_page_up) next = 0;
      else if (k == cb_.key_last_field || k == cb_.key_page_down) next = kCount - 1;
      if (next != sel) {
        show_entry(sel, false);
        sel = next;
        show_entry(sel, true);
      }
    }
  }

 private:
  void draw() {
    start_screen(r_, false);
    const std::string title = " " + inventory_word(cb_, true) + " Management Menu ";
    s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
    s_.locate(1, 1);
    std::string bar = " " + cb_.company_name;
    // Cuts or pads the company name so that name and title together fill the 80 columns.
    bar.resize(80 - title.size(), ' ');
    s_.print(bar + title);

    s_.color(cb_.colour_frame, cb_.colour_background);
    std::string line;
    for (int i = 0; i < 78; ++i) line += cb_.box_horizontal;
    s_.locate(3, 1);
    s_.print(cb_.box_top_left + line + cb_.box_top_right);
    for (int row = 4; row <= 15; ++row) {
      s_.locate(row, 1);
      s_.print(cb_.box_vertical);
      s_.locate(row, 80);
      s_.print(cb_.box_vertical);
    }
    s_.locate(16, 1);
    s_.print(cb_.box_bottom_left + line + cb_.box_bottom_right);

    // All entries are drawn plain here; `run` highlights the first one afterwards.
    for (int i = 0; i < kCount; ++i) show_entry(i, false);
    s_.color(cb_.colour_text, cb_.colour_background);
    s_.locate(18, 1);
    s_.print(CenteredText(r_, "Press the letter of a program, or move the bar and press <Enter>."));
    s_.locate(19, 1);
    s_.print(CenteredText(r_, std::string(several_divisions() ? "<F6> changes the division.  " : "") +
                                  "<Esc> ends the session."));
    show_division();
    s_.color(cb_.colour_text, cb_.colour_background);
  }

  bool several_divisions() const { return cb_.division_count > 1; }

  // The division that the programs started from here work in.
  void show_division() {
    // No divisions are known when the system parameter file was not loaded, and the row then stays
    // empty.
    if (cb_.division_count < 1) return;
    s_.color(cb_.colour_text, cb_.colour_background);
    s_.locate(2, 1);
    std::string t = " Division " + cb_.division + " " + cb_.division_name;
    // The padding wipes out the rest of a longer division name shown before.
    t.resize(79, ' ');
    s_.print(t);
  }

  void choose_division() {
    if (!several_divisions()) {
      r_.kb().bell();
      return;
    }
    ChooseDivision(r_);
    // The menu is worked with a bar, so the cursor is hidden again after the division prompt, and
    // the division line is redrawn from the block.
    s_.show_cursor(false);
    show_division();
  }

  // Redraws the entry in place. The highlight uses the input background, or the title bar's
  // colours when colour_display is 0. The ordinary colours are restored so that later printing
  // does not inherit the highlight.
  void show_entry(int i, bool selected) {
    if (!selected) s_.color(cb_.colour_text, cb_.colour_background);
    else if (cb_.colour_display != 0) s_.color(cb_.colour_text, cb_.colour_input);
    else s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
    s_.locate(entry_row(i), entry_col(i));
    s_.print(entry_text(i));
    s_.color(cb_.colour_text, cb_.colour_background);
  }

  void choose(int i) {
    const MenuEntry& e = kMenuEntries[i];
    // Checked before chaining, while the menu is still running and can show the message itself.
    if (!program_installed(r_, e.code)) {
      r_.kb().bell();
      const std::string text = CenteredText(r_, std::string(e.name) + " (" + e.code + ") is not installed yet.");
      s_.color(cb_.colour_message, cb_.colour_background);
      s_.locate(kMessageRow, 1);
      s_.print(std::string(79, ' '));
      s_.locate(kMessageRow, 1);
      s_.print(text);
      message_shown_ = true;
      s_.color(cb_.colour_text, cb_.colour_background);
      return;
    }
    s_.color(cb_.colour_foreground, cb_.colour_background);
    show_leaving_message(r_, std::string("Loading ") + e.name);
    chain_to(r_, e.code);
  }

  void clear_message() {
    if (!message_shown_) return;
    s_.color(cb_.colour_text, cb_.colour_background);
    s_.locate(kMessageRow, 1);
    s_.print(std::string(79, ' '));
    message_shown_ = false;
  }

  // Clears the screen and brings the cursor back before the throw, because nothing in the menu
  // runs after it.
  [[noreturn]] void end_session() {
    s_.color(7, 0);
    s_.set_border(0);
    s_.cls();
    s_.show_cursor(true);
    throw ProgramEnd{ProgramEnd::Kind::Quit, "", 0, 0};
  }

  // The screen and block references point to what this Run uses, so the Run must outlive the Menu,
  // as it does in run_menu.
  Run& r_;
  Screen& s_;
  ContextBlock& cb_;
  bool message_shown_ = false;
};

}  // namespace

void run_menu(ContextBlock& cb, Station& st) {
  Run r(cb, st, "MENU");
  Menu(r).run();
}

}  // namespace cvx
