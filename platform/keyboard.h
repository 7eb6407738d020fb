// Keyboard: keys arrive as the PC key strings that the context block's key codes hold: one
// character, or character 0 followed by the scan code for an extended key.
#pragma once

#include <optional>
#include <string>

namespace cvx {

namespace key {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kTab = "\t";
inline const std::string kBackspace = "\b";
inline std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string kUp = ext(72), kDown = ext(80), kLeft = ext(75), kRight = ext(77);
inline const std::string kPgUp = ext(73), kPgDn = ext(81), kHome = ext(71), kEnd = ext(79);
inline const std::string kIns = ext(82), kDel = ext(83), kShiftTab = ext(15);
// F1..F10 are scan codes 59..68, F11 133, F12 134.
std::string f(int n);
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key.
  virtual std::string read_key() = 0;
  // A key if one is waiting, without waiting.
  virtual std::optional<std::string> poll_key() = 0;
  virtual void bell() = 0;
};

}  // namespace cvx
