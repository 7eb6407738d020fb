// Names parameterised test cases by what they check, so that a failing case says which it is: the
// index, then the pieces given, each cut to the letters and digits a test name may hold.
//
//   INSTANTIATE_TEST_SUITE_P(Keys, Paging, Values(...), [](const auto& i) {
//     return testing_names::Name(i.index, i.param.keys, "line", i.param.cursor); });
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

namespace cvx::testing_names {

inline std::string Piece(const std::string& text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += c;
  }
  return out.empty() ? "blank" : out;
}
inline std::string Piece(const char* text) { return Piece(std::string(text ? text : "")); }
inline std::string Piece(bool b) { return b ? "yes" : "no"; }
inline std::string Piece(char c) { return c == 0 ? "any" : Piece(std::string(1, c)); }
template <class T>
std::string Piece(const T& value) {
  std::ostringstream os;
  os << value;
  std::string t = os.str();
  for (char& c : t)
    if (c == '-') c = 'm';  // a minus sign would be lost
  return Piece(t);
}

template <class... P>
std::string Name(size_t index, const P&... pieces) {
  std::string out = std::to_string(index);
  ((out += "_" + Piece(pieces)), ...);
  if (out.size() > 80) out.resize(80);
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

}  // namespace cvx::testing_names
