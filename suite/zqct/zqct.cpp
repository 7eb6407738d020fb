/*
 * Shows a short menu and chains to the report chosen, or back to MENU. run_zqct draws the screen
 * once and then reads keys in a loop; a report whose program file is not found gives a message and
 * the loop goes on.
 */
#include "suite/zqct/zqct.h"

#include <string>

#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"

namespace cvx {

CVX_PROGRAM("ZQCT", run_zqct);

namespace {

struct Choice {
  const char* key;
  const char* code;
  const char* name;
};

constexpr Choice kChoices[] = {
    {"1", "ZQVR", "Stocktaking variance report"},
    {"2", "ZQWS", "Physical stock worksheet"},
};

constexpr int kMessageRow = 20;

void draw(Run& r) {
  Screen& s = r.scr();
  ContextBlock& cb = r.cb;
  start_screen(r, false);
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  s.locate(1, 1);
  std::string bar = " " + cb.company_name;
  const std::string title = " Stocktaking Menu ";
  // The title takes 18 columns, so the company name is padded or cut to 62 and the title ends at
  // column 80.
  bar.resize(80 - title.size(), ' ');
  s.print(bar + title);
  s.color(cb.colour_text, cb.colour_background);
  int row = 8;
  for (const Choice& c : kChoices) {
    s.locate(row++, 25);
    s.print(std::string(c.key) + "  " + c.name);
  }
  s.locate(row, 25);
  s.print("M  Return to the menu");
  s.locate(14, 1);
  s.print(CenteredText(r, "Choose 1, 2 or M; <Esc> returns to the menu."));
  s.color(cb.colour_text, cb.colour_background);
}

void not_installed(Run& r, const Choice& c) {
  Screen& s = r.scr();
  r.kb().bell();
  const std::string text = CenteredText(r, std::string(c.name) + " (" + c.code + ") is not installed yet.");
  s.color(r.cb.colour_message, r.cb.colour_background);
  s.locate(kMessageRow, 1);
  s.print(std::string(79, ' '));
  s.locate(kMessageRow, 1);
  s.print(text);
  // run_zqct clears the message row in the colours then in force, so the text colours must be put
  // back.
  s.color(r.cb.colour_text, r.cb.colour_background);
}

}  // namespace

void run_zqct(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQCT");
  draw(r);
  for (;;) {
    const std::string k = r.kb().read_key();
    r.scr().locate(kMessageRow, 1);
    r.scr().print(std::string(79, ' '));
    if (k == cb.key_exit || k == key::kEsc || k == "M" || k == "m") {
      show_leaving_message(r, "Returning to the menu");
      // The loop relies on chain_to not coming back.
      chain_to(r, "MENU");
    }
    for (const Choice& c : kChoices) {
      if (k != c.key) continue;
      // Looked up under the name with the suffix, such as ZQVRX, before the chain is tried;
      // chain_to below takes the plain code.
      if (st.programs().find(program_file_name(cb, c.code)).empty()) {
        not_installed(r, c);
        break;
      }
      show_leaving_message(r, std::string("Loading ") + c.name);
      chain_to(r, c.code);
    }
  }
}

}  // namespace cvx
