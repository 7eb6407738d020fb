// Turns screen memory into the bytes that show it on an xterm-compatible UTF-8 terminal, sending
// only what changed since the last render. Pure: no terminal is touched here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace cvx {

// Code page 437 byte to its Unicode character (0 is shown as a blank).
char32_t cp437_to_unicode(uint8_t b);
// Unicode character to its code page 437 byte, or -1 when the code page has none.
int unicode_to_cp437(char32_t c);
void append_utf8(std::string& out, char32_t c);

// SGR parameters ("5;31;44") for an attribute byte.
std::string sgr_params(uint8_t attr);

class Renderer {
 public:
  // The bytes that bring the terminal from what this renderer showed last to s. Nothing when
  // nothing changed. The first render (and the first after invalidate) clears and draws all.
  std::string render(const Screen& s);
  // What the terminal shows is unknown (after a shell, a resize): the next render draws all.
  void invalidate() { valid_ = false; }

 private:
  void move_to(std::string& out, int row, int col);
  void set_attr(std::string& out, uint8_t attr);

  bool valid_ = false;
  Screen::Memory shown_{};
  // The terminal's state as our output left it. A row of 0 means the position is unknown (after
  // writing the last column, where terminals differ on where the cursor stands).
  int term_row_ = 0, term_col_ = 0;
  int attr_ = -1;  // -1: unknown
  bool cursor_on_ = false;
  int shape_ = -1;  // DECSCUSR style last sent; -1: unknown
};

}  // namespace cvx
