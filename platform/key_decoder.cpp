#include "platform/key_decoder.h"

#include <algorithm>
#include <climits>

#include "platform/keyboard.h"
#include "platform/renderer.h"

namespace cvx {

namespace {

// "CSI n ~" keys (xterm, VT220, rxvt, linux console).
std::string tilde_key(int n) {
  switch (n) {
    case 1: case 7: return key::kHome;
    case 2: return key::kIns;
    case 3: return key::kDel;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPgUp;
    case 6: return key::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return key::f(n - 10);
    case 17: case 18: case 19: case 20: case 21: return key::f(n - 11);
    case 23: case 24: return key::f(n - 12);
    default: return {};
  }
}

// Final letter of "CSI [1;mod] X" or "SS3 X".
std::string letter_key(char c) {
  switch (c) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::f(1);
    case 'Q': return key::f(2);
    case 'R': return key::f(3);
    case 'S': return key::f(4);
    case 'Z': return key::kShiftTab;
    case 'M': return key::kEnter;  // keypad Enter in application mode
    default: return {};
  }
}

int utf8_length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  buf_.append(bytes);
  decode(false);
}

std::optional<std::string> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void KeyDecoder::timeout() { decode(true); }

size_t KeyDecoder::sequence() {
  // buf_[0] is Esc.
  if (buf_.size() < 2) return 0;
  char intro = buf_[1];
  if (intro == 'O') {
    if (buf_.size() < 3) return 0;
    std::string k = letter_key(buf_[2]);
    if (!k.empty()) keys_.push_back(k);
    return 3;
  }
  // intro is '['. Linux console F1-F5: "CSI [ A" .. "CSI [ E".
  if (buf_.size() >= 3 && buf_[2] == '[') {
    if (buf_.size() < 4) return 0;
    if (buf_[3] >= 'A' && buf_[3] <= 'E') keys_.push_back(key::f(buf_[3] - 'A' + 1));
    return 4;
  }
  size_t i = 2;
  int first = -1, n = 0;
  bool any = false, priv = false;
  bool too_big = false;  // a number that does not fit an int: no key has it
  while (i < buf_.size()) {
    unsigned char c = static_cast<unsigned char>(buf_[i]);
    if (c >= '0' && c <= '9') {
      if (n > (INT_MAX - 9) / 10)
        too_big = true;
      else
        n = n * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (first < 0) first = any ? n : 1;
      n = 0;
      any = false;
    } else if (c >= 0x20 && c <= 0x3F) {
      priv = true;  // "?", "<", ">": private sequences (mouse, replies), never a key
    } else {
      if (first < 0) first = any ? n : -1;
      std::string k = priv || too_big ? "" : c == '~' ? tilde_key(first) : letter_key(static_cast<char>(c));
      // Modifiers (Ctrl, Shift) of the arrows and page keys fall away; unknown sequences
      // (mouse, focus, replies) are dropped rather than typed into a field.
      if (!k.empty()) keys_.push_back(k);
      return i + 1;
    }
    ++i;
    if (i > 32) return i;  // runaway: drop it
  }
  return 0;
}

void KeyDecoder::decode(bool final) {
  while (!buf_.empty()) {
    unsigned char b = static_cast<unsigned char>(buf_[0]);
    if (b == 0x1b) {
      bool seq = buf_.size() >= 2 && (buf_[1] == '[' || buf_[1] == 'O');
      if (buf_.size() < 2 && !final) return;
      if (seq) {
        size_t len = sequence();
        if (len == 0 && !final) return;
        if (len > 0) {
          buf_.erase(0, len);
          continue;
        }
      }
      // A lone Esc, or Esc before an ordinary key (Alt+key), or a sequence cut short.
      keys_.push_back(key::kEsc);
      buf_.erase(0, 1);
      continue;
    }
    size_t len = static_cast<size_t>(utf8_length(b));
    if (len > 1) {
      size_t have = std::min(len, buf_.size());
      bool cont = true;
      for (size_t k = 1; k < have; ++k) cont = cont && (static_cast<unsigned char>(buf_[k]) & 0xC0) == 0x80;
      if (cont && have < len && !final) return;  // the rest of the character may still come
      if (cont && have == len) {
        char32_t cp = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(buf_[k]) & 0x3F);
        int ch = unicode_to_cp437(cp);
        // A character the code page lacks cannot be stored in a field: it is dropped.
        if (ch >= 128) keys_.emplace_back(1, static_cast<char>(ch));
        buf_.erase(0, len);
        continue;
      }
    }
    buf_.erase(0, 1);
    if (b == 127 || b == 8) keys_.push_back(key::kBackspace);
    else if (b == '\n' || b == '\r') keys_.push_back(key::kEnter);
    else if (b == 0) continue;  // Ctrl+Space: would read as the start of an extended key
    else keys_.emplace_back(1, static_cast<char>(b));
  }
}

}  // namespace cvx
