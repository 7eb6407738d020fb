// Shows a framed screen on the terminal and names every key pressed; Esc ends. For trying the
// terminal layer by hand and for the terminal smoke test.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/real_station.h"

namespace {

// Names with a table entry win over the raw bytes, so a control byte that has its own name is not
// shown as Ctrl and a letter.
std::string key_name(const std::string& k) {
  using namespace cvx;
  struct Named { const std::string& key; const char* name; };
  const Named names[] = {
      {key::kEnter, "Enter"}, {key::kTab, "Tab"}, {key::kBackspace, "Backspace"}, {key::kUp, "Up"},
      {key::kDown, "Down"}, {key::kLeft, "Left"}, {key::kRight, "Right"}, {key::kPgUp, "PgUp"},
      {key::kPgDn, "PgDn"}, {key::kHome, "Home"}, {key::kEnd, "End"}, {key::kIns, "Ins"},
      {key::kDel, "Del"}, {key::kShiftTab, "Shift-Tab"}};
  for (const auto& n : names)
    if (k == n.key) return n.name;
  for (int f = 1; f <= 12; ++f)
    if (k == key::f(f)) return "F" + std::to_string(f);
  // An empty key counts as byte 0 and comes out as "Ctrl-@ (0)".
  unsigned char c = static_cast<unsigned char>(k.empty() ? 0 : k[0]);
  char buf[32];
  // Adding 64 turns a control byte into its letter: byte 3 prints as "Ctrl-C (3)".
  if (k.size() == 2 && c == 0)
    std::snprintf(buf, sizeof buf, "extended %d", static_cast<unsigned char>(k[1]));
  else if (c < 32)
    std::snprintf(buf, sizeof buf, "Ctrl-%c (%d)", c + 64, c);
  else
    std::snprintf(buf, sizeof buf, "'%c' (%d)", c, c);
  return buf;
}

}  // namespace

int main() {
  std::string error;
  auto st = cvx::make_terminal_station(&error);
  if (!st) {
    std::fprintf(stderr, "termdemo: %s\n", error.c_str());
    return 1;
  }
  cvx::Screen& s = st->screen();
  s.color(15, 1);
  s.cls();
  s.locate(1, 1);
  // Two corners and 78 bars fill the 80 columns exactly.
  s.print("\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int r = 2; r <= 22; ++r) {
    s.locate(r, 1);
    s.print("\xBA");
    s.locate(r, 80);
    s.print("\xBA");
  }
  s.locate(23, 1);
  s.print("\xC8" + std::string(78, '\xCD') + "\xBC");
  s.locate(3, 4);
  s.print("Terminal demonstration   \x10 code page 437: \xB0\xB1\xB2 \xDA\xC4\xBF \x18\x19\x1A\x1B");
  s.locate(4, 4);
  s.print("Process " + std::to_string(::getpid()));
  s.color(14, 4);
  s.locate(24, 1);
  s.print(" Press any key to see its name.  Esc ends. ");
  s.color(15, 1);
  int count = 0;
  for (;;) {
    s.locate(6, 4);
    s.print("Type here: ");
    s.show_cursor(true);
    std::string k = st->keys().read_key();
    if (k == cvx::key::kEsc) break;
    // Esc has left the loop by now, so it is not in the count.
    ++count;
    std::string line = "Key " + std::to_string(count) + ": " + key_name(k);
    // Padding to 70 columns wipes what a longer name left on the row.
    line.resize(70, ' ');
    s.locate(8, 4);
    s.print(line);
  }
  // The station goes first, so that the closing line is printed after the terminal layer has shut
  // down.
  st.reset();
  std::printf("termdemo ended after %d keys\n", count);
  return 0;
}
