/*
 * Checks the renderer by feeding its output to a small terminal emulator and comparing the result
 * with the screen it was given. feed splits the bytes into control sequences, which go to csi, and
 * characters, which go to put; expect_shows then compares cells and cursor. The emulator keeps its
 * state between calls, so it must receive each render's output in order, just as a terminal would.
 * Some tests also pin the exact bytes, to show that nothing superfluous is sent.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>

namespace cvx {
namespace {

// A small xterm: cursor addressing, SGR colours, ?25h/l, clear, UTF-8 decoded back to code
// page 437, autowrap and scrolling (which the renderer must never trigger).
struct Emulator {
  Screen::Memory cells{};
  int row = 1, col = 1;
  // Set by a write in column 80. The cursor stays there and wraps only when another character
  // arrives, so filling the bottom right cell does not scroll by itself.
  bool pending_wrap = false;
  uint8_t attr = 0x07;
  bool cursor = true;
  int scrolls = 0;
  int shape = 0;

  // A failed ASSERT leaves only this function; the calling test goes on to its next statement.
  void feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
        size_t j = i + 2;
        bool priv = j < bytes.size() && bytes[j] == '?';
        if (priv) ++j;
        // Starts with one 0, so a sequence without parameters still has p[0]. "5;10" grows as {5},
        // {5, 0}, {5, 10}.
        std::vector<int> params{0};
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
          if (bytes[j] == ';') params.push_back(0);
          else params.back() = params.back() * 10 + (bytes[j] - '0');
          ++j;
        }
        ASSERT_LT(j, bytes.size());
        // The cursor style sequence has a space before its final letter, so it cannot go through
        // csi, which takes a single final byte.
        if (bytes[j] == ' ') {  // DECSCUSR: cursor style
          ASSERT_LT(j + 1, bytes.size());
          ASSERT_EQ(bytes[j + 1], 'q');
          shape = params[0];
          i = j + 2;
          continue;
        }
        csi(priv, params, bytes[j]);
        i = j + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte " << int(b) << " in output";
      char32_t cp = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      // The mask keeps the lead byte's data bits: for 0xE2 extra is 2, the mask is 0x0F and cp
      // starts as 2.
      if (extra) cp = b & (0x3F >> extra);
      ASSERT_LT(i + extra, bytes.size()) << "cut-off UTF-8";
      for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += 1 + extra;
      // Byte 0 was sent as a space and so comes back as 32, which is why expect_shows turns a
      // wanted 0 into a blank.
      int ch = unicode_to_cp437(cp);
      ASSERT_GE(ch, 0) << "character U+" << std::hex << uint32_t(cp) << " not in the code page";
      put(static_cast<uint8_t>(ch));
    }
  }

  void put(uint8_t ch) {
    if (pending_wrap) {
      pending_wrap = false;
      col = 1;
      if (row == kRows) ++scrolls;
      else ++row;
    }
    cells[(row - 1) * kCols + col - 1] = Cell{ch, attr};
    if (col == kCols) pending_wrap = true;
    else ++col;
  }

  void csi(bool priv, const std::vector<int>& p, char fin) {
    // ANSI colour numbers back to PC ones. The table reads the same as the renderer's because
    // swapping 1 with 4 and 3 with 6 undoes itself.
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (priv) {
      if (p[0] == 25 && (fin == 'h' || fin == 'l')) cursor = fin == 'h';
      return;
    }
    switch (fin) {
      case 'H':
        // Missing or zero coordinates mean 1. Addressing the cursor also cancels a wrap still
        // waiting.
        row = std::max(1, p[0]);
        col = p.size() > 1 ? std::max(1, p[1]) : 1;
        pending_wrap = false;
        break;
      case 'J':
        for (auto& c : cells) c = Cell{' ', attr};
        break;
      case 'm':
        // Each parameter changes only its own bits. From 0x07, "25;93;44" clears blink, sets the
        // foreground to 8 + kPc[3] = 14 and then the background to kPc[4] = 1, giving 0x1E.
        for (int n : p) {
          if (n == 0) attr = 0x07;
          else if (n == 5) attr |= 0x80;
          else if (n == 25) attr &= 0x7F;
          else if (n >= 30 && n <= 37) attr = static_cast<uint8_t>((attr & 0xF0) | kPc[n - 30]);
          else if (n >= 90 && n <= 97) attr = static_cast<uint8_t>((attr & 0xF0) | (8 + kPc[n - 90]));
          else if (n >= 40 && n <= 47) attr = static_cast<uint8_t>((attr & 0x8F) | (kPc[n - 40] << 4));
          else ADD_FAILURE() << "SGR " << n;
        }
        break;
      default: ADD_FAILURE() << "CSI " << fin;
    }
  }

  // Compares with screen memory: cells (byte 0 shows as a blank), cursor and its visibility.
  void expect_shows(const Screen& s, const std::string& when) {
    for (int i = 0; i < kRows * kCols; ++i) {
      Cell want = s.memory()[i];
      if (want.ch == 0) want.ch = ' ';
      ASSERT_EQ(cells[i], want) << when << ": row " << i / kCols + 1 << " col " << i % kCols + 1;
    }
    ASSERT_EQ(cursor, s.cursor_visible()) << when;
    // Shape and position count only while the cursor is visible, since the renderer does not
    // update them for a hidden one.
    if (s.cursor_visible()) {
      ASSERT_EQ(shape, s.cursor_shape_start() <= 3 ? 2 : 4) << when;
      ASSERT_EQ(row, s.cursor_row()) << when;
      ASSERT_EQ(col, s.cursor_col()) << when;
    }
    ASSERT_EQ(scrolls, 0) << when;
  }
};

TEST(Renderer, CodePageGlyphsRoundTrip) {
  struct Case { uint8_t b; char32_t u; } cases[] = {
      {1, 0x263A}, {16, 0x25BA}, {24, 0x2191}, {25, 0x2193}, {26, 0x2192}, {27, 0x2190}, {65, 'A'},
      {127, 0x2302}, {130, 0x00E9}, {176, 0x2591}, {177, 0x2592}, {178, 0x2593}, {179, 0x2502},
      {196, 0x2500}, {201, 0x2554}, {205, 0x2550}, {218, 0x250C}, {219, 0x2588}, {225, 0x00DF},
      {254, 0x25A0}, {255, 0x00A0}};
  for (auto c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.b), c.u) << int(c.b);
    EXPECT_EQ(unicode_to_cp437(c.u), c.b) << int(c.b);
  }
  // Starts at 1 because byte 0 shares its character with 32 and cannot come back as 0.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(unicode_to_cp437(' '), 32);
  EXPECT_EQ(unicode_to_cp437(0x20AC), -1);  // the euro sign is not in the code page
  std::string u;
  append_utf8(u, cp437_to_unicode(16));
  EXPECT_EQ(u, "\xE2\x96\xBA");
}

TEST(Renderer, ColoursMapToSgr) {
  EXPECT_EQ(sgr_params(0x07), "25;37;40");
  EXPECT_EQ(sgr_params(0x1E), "25;93;44");  // yellow on blue
  EXPECT_EQ(sgr_params(0x4F), "25;97;41");  // white on red
  EXPECT_EQ(sgr_params(0xF0), "5;30;47");   // blinking black on light grey
  EXPECT_EQ(sgr_params(0x36), "25;33;46");  // brown on cyan
}

TEST(Renderer, WritesOnlyWhatChanged) {
  Screen s;
  s.locate(5, 10);
  s.show_cursor(true);
  Renderer r;
  Emulator emu;
  std::string first = r.render(s);
  emu.feed(first);
  emu.expect_shows(s, "first");
  EXPECT_EQ(first.substr(0, 8), "\x1b[0m\x1b[2J");

  EXPECT_EQ(r.render(s), "");  // unchanged: nothing at all

  // A keystroke in a field: the character, with the cursor already in place.
  s.print("A");
  // One byte is enough: the last render left the cursor at 5,10 in attribute 0x07, and printing
  // moves both the screen's cursor and the tracked one to column 11.
  EXPECT_EQ(r.render(s), "A");
  s.set_cursor_shape(0, 7);  // insert mode: block cursor
  EXPECT_EQ(r.render(s), "\x1b[2 q");
  s.set_cursor_shape(6, 7);
  EXPECT_EQ(r.render(s), "\x1b[4 q");

  // One cell elsewhere in other colours, then the cursor back.
  s.set_cell(1, 1, Cell{'X', 0x1E});
  std::string one = r.render(s);
  EXPECT_EQ(one, "\x1b[1;1H\x1b[25;93;44mX\x1b[5;11H");
  // The outputs checked above never reached the emulator, so they are replayed first; the
  // renderer's output for this cell builds on them.
  emu.feed("A\x1b[2 q\x1b[4 q" + one);
  emu.expect_shows(s, "one cell");

  s.show_cursor(false);
  EXPECT_EQ(r.render(s), "\x1b[?25l");
  r.invalidate();
  std::string again = r.render(s);
  // A full draw writes 2000 cells of at least one byte each, plus the sequences around them.
  EXPECT_GT(again.size(), 2000u);
  emu.feed(again);
  emu.expect_shows(s, "after invalidate");
}

TEST(Renderer, EmulatedScreenFollowsRandomChanges) {
  // The fixed seed repeats the same run, so the step number in a failure message leads back to the
  // same changes.
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Screen s;
  Renderer r;
  Emulator emu;
  for (int step = 0; step < 400; ++step) {
    int kinds = pick(1, 4);
    for (int k = 0; k < kinds; ++k) {
      switch (pick(0, 7)) {
        case 0:
          // Foregrounds 16 to 31 bring in the blinking attributes.
          s.color(pick(0, 31), pick(0, 7));
          s.cls();
          break;
        case 1:
        case 2:
          for (int n = pick(1, 30); n > 0; --n)
            s.set_cell(pick(1, kRows), pick(1, kCols),
                       Cell{static_cast<uint8_t>(pick(0, 255)), static_cast<uint8_t>(pick(0, 255))});
          break;
        case 3: {
          s.color(pick(0, 31), pick(0, 7));
          s.locate(pick(1, kRows), pick(1, kCols));
          std::string t;
          // Up to 120 bytes of any value overrun a row, so wrapping, and scrolling near the
          // bottom, are covered too.
          for (int n = pick(1, 120); n > 0; --n) t.push_back(static_cast<char>(pick(0, 255)));
          s.print(t);
          break;
        }
        case 4: s.show_cursor(pick(0, 1) == 1); break;
        case 5:
          s.locate(pick(1, kRows), pick(1, kCols));
          if (pick(0, 3) == 0) s.set_cursor_shape(pick(0, 7), 7);
          break;
        case 6:
          if (pick(0, 9) == 0) {
            r.invalidate();
            // Each cell is overwritten with a mark that only a full redraw clears away. This must
            // go with invalidate, or the renderer would still rely on its copy.
            emu.cells.fill(Cell{'#', 0x55});  // the terminal's content is unknown
          }
          break;
        default: break;  // no change this time
      }
    }
    std::string out = r.render(s);
    emu.feed(out);
    emu.expect_shows(s, "step " + std::to_string(step));
    // A second render without changes must be empty, which shows that the first one recorded what
    // it sent.
    ASSERT_EQ(r.render(s), "") << "step " << step;
  }
}

}  // namespace
}  // namespace cvx
