// Turns the bytes a terminal sends into PC key strings (platform/keyboard.h). Pure: the caller
// reads the terminal and tells the decoder when a following byte did not come in time.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace cvx {

class KeyDecoder {
 public:
  // How long to wait for the rest of a sequence before a lone Esc counts as the Esc key.
  static constexpr int kEscTimeoutMs = 25;

  void feed(std::string_view bytes);
  // The next whole key, if there is one.
  std::optional<std::string> next();
  // Bytes are waiting that may be the start of a longer sequence (an Esc, part of a UTF-8
  // character): wait up to kEscTimeoutMs for more, then call timeout().
  bool incomplete() const { return keys_.empty() && !buf_.empty(); }
  // No more bytes came: what is waiting stands for itself (a lone Esc is the Esc key).
  void timeout();

 private:
  void decode(bool final);
  // Length of the escape sequence at the start of buf_, 0 when it is not complete yet.
  size_t sequence();
  std::string buf_;
  std::deque<std::string> keys_;
};

}  // namespace cvx
