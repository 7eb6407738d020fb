/*
 * Compares screen memory with a copy of what was last sent and emits escape sequences and UTF-8
 * text for the difference. render walks the cells row by row; move_to and set_attr emit a sequence
 * only when the tracked cursor position or colours differ from what the next cell needs. That
 * tracked state is right only if each returned string reaches the terminal complete and in order.
 * If anything else writes to the terminal, invalidate must be called before the next render.
 */
#include "platform/renderer.h"

#include <unordered_map>

namespace cvx {

namespace {

// Indexed by the byte. Bytes 1 to 31 and 127 map to graphic characters, so no screen byte can put
// a control character into the output. Bytes 0 and 32 share U+0020, the one duplicate the reverse
// lookup has to settle.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// PC colour numbers (blue = 1, red = 4) to ANSI ones (red = 1, blue = 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The digits come out lowest first and are copied back in reverse. The do-while makes 0 produce
// "0". n must not be negative.
void append_int(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buf[--len]);
}

}  // namespace

char32_t cp437_to_unicode(uint8_t b) { return kCp437[b]; }

int unicode_to_cp437(char32_t c) {
  // Built from kCp437 on the first call and never deleted, so it stays usable until the process
  // ends.
  static const auto* table = [] {
    auto* m = new std::unordered_map<char32_t, int>;
    for (int b = 255; b >= 1; --b) (*m)[kCp437[b]] = b;  // U+0020 goes to 32, not 0
    return m;
  }();
  auto it = table->find(c);
  return it == table->end() ? -1 : it->second;
}

// The lead byte carries the length and the top bits, and each following byte carries six more.
// U+2502 becomes E2 94 82.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Blink is stated either way, on (5) or off (25), so going from one attribute to another needs no
// reset. 0x9C gives "5;91;44": blink set, foreground 12 is 90 + kAnsi[4], background 1 is 40 +
// kAnsi[1].
std::string sgr_params(uint8_t attr) {
  std::string s = (attr & 0x80) ? "5;" : "25;";
  int fg = attr & 15;
  append_int(s, (fg >= 8 ? 90 : 30) + kAnsi[fg & 7]);
  s.push_back(';');
  append_int(s, 40 + kAnsi[(attr >> 4) & 7]);
  return s;
}

void Renderer::move_to(std::string& out, int row, int col) {
  if (term_row_ == row && term_col_ == col) return;
  out += "\x1b[";
  append_int(out, row);
  out.push_back(';');
  append_int(out, col);
  out.push_back('H');
  term_row_ = row;
  term_col_ = col;
}

void Renderer::set_attr(std::string& out, uint8_t attr) {
  if (attr_ == attr) return;
  out += "\x1b[";
  out += sgr_params(attr);
  out.push_back('m');
  attr_ = attr;
}

std::string Renderer::render(const Screen& s) {
  std::string out;
  const Screen::Memory& mem = s.memory();
  bool full = !valid_;
  if (full) {
    // Reset whatever attributes (bold, underline) someone else left, and clear what lies beyond
    // 25x80 on a bigger terminal.
    out += "\x1b[0m\x1b[2J";
    // -1 equals no attribute byte, so the first cell sends its colours, which the reset above has
    // just undone.
    attr_ = -1;
    shape_ = -1;
    // Rows count from 1, so 0 matches no target and the first move_to must send an address.
    term_row_ = 0;
    // Hidden while the whole screen is drawn; shown again below when wanted.
    out += "\x1b[?25l";
    cursor_on_ = false;
  }
  for (int r = 1; r <= kRows; ++r) {
    const Cell* now = &mem[(r - 1) * kCols];
    Cell* was = &shown_[(r - 1) * kCols];
    for (int c = 1; c <= kCols; ++c) {
      // In a full draw equal cells are written too, because shown_ says nothing about the terminal
      // then.
      if (!full && now[c - 1] == was[c - 1]) continue;
      // A short stretch of unchanged cells in the current colours is cheaper to write again than
      // to jump over.
      if (!full && term_row_ == r && term_col_ < c && c - term_col_ <= 3) {
        // With the cursor at column 10 and the change at column 13, cells 10 to 12 are written
        // again: three characters instead of an address such as ESC[5;13H. They equal shown_
        // already, so it needs no update. One cell in another colour rules this out, since it
        // would need colour sequences of its own.
        bool same = true;
        for (int k = term_col_; k < c; ++k) same = same && now[k - 1].attr == attr_;
        if (same) {
          for (int k = term_col_; k < c; ++k) append_utf8(out, cp437_to_unicode(now[k - 1].ch));
          term_col_ = c;
        }
      }
      // Sends nothing when the previous cell or the stretch above left the cursor right here.
      move_to(out, r, c);
      set_attr(out, now[c - 1].attr);
      append_utf8(out, cp437_to_unicode(now[c - 1].ch));
      was[c - 1] = now[c - 1];
      // After column 80 the next write must send an address, even for column 1 of the row below.
      // This keeps the terminal's own wrapping, and so scrolling after the bottom right cell, out
      // of play.
      if (c == kCols)
        term_row_ = 0;
      else
        ++term_col_;
    }
  }
  valid_ = true;
  // A hidden cursor is left wherever the drawing ended. That position stays tracked, so the move
  // is made once the cursor is shown again.
  bool want_on = s.cursor_visible();
  if (want_on) move_to(out, s.cursor_row(), s.cursor_col());
  // A cursor starting high in the cell (insert mode in the field editor) shows as a block, the
  // usual low one as an underline.
  int shape = s.cursor_shape_start() <= 3 ? 2 : 4;
  // A shape change while the cursor is hidden is not lost: shape_ keeps the style last sent, so
  // the difference is noticed when the cursor is next visible.
  if (want_on && shape != shape_) {
    out += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
    shape_ = shape;
  }
  if (want_on != cursor_on_) {
    out += want_on ? "\x1b[?25h" : "\x1b[?25l";
    cursor_on_ = want_on;
  }
  return out;
}

}  // namespace cvx
