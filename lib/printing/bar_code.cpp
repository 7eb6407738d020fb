/*
 * Turns a code text into a string of bar and space modules. BuildBarCode resets the results, picks
 * a builder by symbology name and clears the pattern again for the errors that allow none. The
 * builders filter or check the text, look each character up in a table and append its modules
 * between start and stop marks. The error is one shared int that a later failure overwrites, so a
 * dropped character can end up reported as a bad length.
 */
#include "lib/printing/bar_code.h"

#include <array>
#include <cctype>
#include <string_view>

namespace cvx {

namespace {

using namespace barcode_error;

// Left-hand odd-parity codes; the right-hand codes are their complements and the even-parity codes
// their complements read backwards.
constexpr std::array<const char*, 10> kUpcOdd = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                 "0110001", "0101111", "0111011", "0110111", "0001011"};

// d must be 0 to 9; callers pass characters that digits_only let through.
std::string upc_odd(int d) { return kUpcOdd[static_cast<size_t>(d)]; }
std::string upc_right(int d) {
  std::string s = upc_odd(d);
  for (char& c : s) c = c == '1' ? '0' : '1';
  return s;
}
std::string upc_even(int d) {
  std::string r = upc_right(d);
  return std::string(r.rbegin(), r.rend());
}

// UPC-E parity of the six digits by the check digit ("O" odd, "E" even).
constexpr std::array<const char*, 10> kUpcEParity = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                                     "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};

// Code 39: nine elements (bar, space, ... bar), "1" wide.
constexpr std::string_view kCode39Chars = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Entries stand in the order of kCode39Chars, since the position found there is the index here.
constexpr std::array<const char*, 43> kCode39Widths = {
    "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "000110100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010"};
// Already written as modules, unlike the width tables. "*" is not in kCode39Chars, so it cannot
// appear inside the text.
constexpr const char* kCode39StartStop = "100010111011101";

// Interleaved 2 of 5: five elements a digit, "1" wide.
constexpr std::array<const char*, 10> kI25Widths = {"00110", "10001", "01001", "11000", "00101",
                                                    "10100", "01100", "00011", "10010", "01010"};

// Codabar: seven elements (bar, space, ... bar), "1" wide; "t", "n", "*" and "e" are other names of
// the start and stop characters "a" to "d".
constexpr std::string_view kCodabarChars = "0123456789-$:/.+abcd";
// In the order of kCodabarChars. codabar_index relies on the four start and stop characters
// beginning at position 16.
constexpr std::array<const char*, 20> kCodabarWidths = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000", "1001000",
    "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};

// Elements alternating bar and space from a bar, each narrow or wide modules long.
std::string modules(std::string_view widths, int narrow, int wide) {
  // The widths "100100001" with 1 and 3 give "111010001010111": three wide elements and six narrow
  // ones, 15 modules.
  std::string out;
  for (size_t i = 0; i < widths.size(); ++i)
    out.append(static_cast<size_t>(widths[i] == '1' ? wide : narrow), i % 2 == 0 ? '1' : '0');
  return out;
}

int digit(char c) { return c - '0'; }

// Non-digits are left out (error 1).
std::string digits_only(const std::string& code, int& error) {
  // Sets the error but never resets it, and the caller goes on with the digits that remain.
  std::string out;
  for (char c : code) {
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    else error = kBadCharacter;
  }
  return out;
}

void build_upc_a(const std::string& extra, std::string& code, std::string& pattern, int& error) {
  std::string d = digits_only(code, error);
  if (d.size() == 10) {
    // A blank, missing or non-digit extra falls back to number system 0.
    const char ns = !extra.empty() && std::isdigit(static_cast<unsigned char>(extra[0])) ? extra[0] : '0';
    d = std::string(1, ns) + d;
  }
  if (d.size() == 11) {
    d += static_cast<char>('0' + UpcCheckDigit(d));
  } else if (d.size() == 12) {
    if (digit(d[11]) != UpcCheckDigit(d.substr(0, 11))) {
      error = kBadCheckDigit;
      return;
    }
  } else {
    error = kBadLength;
    return;
  }
  // Written only once the digits have passed, so after an error the caller's text is unchanged.
  // The pattern comes to 3 + 42 + 5 + 42 + 3 = 95 modules.
  code = d;
  pattern = "101";
  for (size_t i = 0; i < 6; ++i) pattern += upc_odd(digit(d[i]));
  pattern += "01010";
  for (size_t i = 6; i < 12; ++i) pattern += upc_right(digit(d[i]));
  pattern += "101";
}

// The six digits of a UPC-A code's short form, or empty when the zero suppression cannot give the
// same number (the product digits that a rule drops are not all zero).
std::string upc_e_digits(const std::string& d) {
  // Takes twelve digits: number system, five manufacturer digits m, five product digits p, check
  // digit. For 042100005264, m is "42100" and p is "00526"; m ends in "100" and p starts with
  // "00", so the result is "42" + "526" + "1". The rule is chosen by how m ends, and if p does not
  // fit that rule no later one is tried.
  const std::string m = d.substr(1, 5), p = d.substr(6, 5);
  if (m.compare(2, 3, "000") == 0 || m.compare(2, 3, "100") == 0 || m.compare(2, 3, "200") == 0) {
    if (p.compare(0, 2, "00") != 0) return "";
    return m.substr(0, 2) + p.substr(2, 3) + m[2];
  }
  // Third digits 0 to 2 before "00" have already returned above. 012300000451 gives "123" + "45" +
  // "3".
  if (m.compare(3, 2, "00") == 0) {  // third digit 3 to 9
    if (p.compare(0, 3, "000") != 0) return "";
    return m.substr(0, 3) + p.substr(3, 2) + "3";
  }
  if (m[4] == '0') {
    if (p.compare(0, 4, "0000") != 0) return "";
    return m.substr(0, 4) + p[4] + "4";
  }
  // The last digit stands for itself only from 5 on; 0 to 4 name the rules above.
  if (p.compare(0, 4, "0000") != 0 || p[4] < '5') return "";
  return m + p[4];
}

// Needs all twelve UPC-A digits; unlike build_upc_a it completes nothing and leaves code alone.
void build_upc_e(std::string& code, std::string& pattern, int& error) {
  const std::string d = digits_only(code, error);
  if (d.size() != 12) {
    error = kBadLength;
    return;
  }
  if (d[0] != '0') {
    error = kUpcENotZero;
    return;
  }
  if (digit(d[11]) != UpcCheckDigit(d.substr(0, 11))) {
    error = kBadCheckDigit;
    return;
  }
  const std::string six = upc_e_digits(d);
  if (six.empty()) {
    error = kBadLength;
    return;
  }
  // The check digit is not drawn as a digit of its own; the choice of odd and even parity carries
  // it.
  const char* parity = kUpcEParity[static_cast<size_t>(digit(d[11]))];
  pattern = "101";
  for (size_t i = 0; i < 6; ++i) pattern += parity[i] == 'O' ? upc_odd(digit(six[i])) : upc_even(digit(six[i]));
  pattern += "010101";
}

void build_code39(const std::string& code, std::string& pattern, int& error) {
  // This space and the one the loop puts before each character make two in front of the first.
  pattern = std::string(kCode39StartStop) + "0";
  for (char c : code) {
    const size_t at = kCode39Chars.find(c);
    if (at == std::string_view::npos) {
      error = kBadCharacter;
      continue;
    }
    pattern += "0" + modules(kCode39Widths[at], 1, 3);
  }
  pattern += "0";
  pattern += kCode39StartStop;
}

void build_i25(const std::string& code, std::string& pattern, int& error) {
  const std::string d = digits_only(code, error);
  // Digits are coded in pairs, one in the bars and one in the spaces, so an odd count left after
  // filtering cannot be drawn.
  if (d.size() % 2 != 0) {
    error = kBadLength;
    return;
  }
  pattern = "11001100";
  for (size_t i = 0; i < d.size(); i += 2) {
    const char* bars = kI25Widths[static_cast<size_t>(digit(d[i]))];
    const char* spaces = kI25Widths[static_cast<size_t>(digit(d[i + 1]))];
    // Each digit has two wide and three narrow elements, 2 x 5 + 3 x 2 = 16 modules, so a pair
    // takes 32.
    for (size_t e = 0; e < 5; ++e) {
      pattern.append(bars[e] == '1' ? 5 : 2, '1');
      pattern.append(spaces[e] == '1' ? 5 : 2, '0');
    }
  }
  pattern += "111110011";
}

// Gives the index into kCodabarWidths, or npos for an unknown character. "t", "n", "*" and "e" map
// to 16 to 19, the places of "a" to "d".
size_t codabar_index(char c) {
  static constexpr std::string_view kOtherNames = "tn*e";
  const size_t other = kOtherNames.find(c);
  if (other != std::string_view::npos) return 16 + other;
  return kCodabarChars.find(c);
}

void build_codabar(const std::string& code, std::string& pattern, int& error) {
  // The start and stop are put on whatever the text holds; start characters within the text are
  // drawn as well.
  pattern = modules(kCodabarWidths[codabar_index('a')], 1, 3);
  for (char c : code) {
    const size_t at = codabar_index(c);
    if (at == std::string_view::npos) {
      error = kBadCharacter;
      continue;
    }
    pattern += "0" + modules(kCodabarWidths[at], 1, 3);
  }
  pattern += "0" + modules(kCodabarWidths[codabar_index('t')], 1, 3);
}

}  // namespace

// place moves on only at digits, so other characters do not shift the weights. For 03600029145 the
// sum is 3 x 14 + 16 = 58, which gives 2; the outer % 10 turns a 10 into 0.
int UpcCheckDigit(const std::string& digits) {
  int sum = 0, place = 0;
  for (char c : digits)
    if (std::isdigit(static_cast<unsigned char>(c))) sum += (place++ % 2 == 0 ? 3 : 1) * digit(c);
  return (10 - sum % 10) % 10;
}

void BuildBarCode(const std::string& type, const std::string& extra, std::string& code, std::string& pattern,
                  int& error) {
  error = 0;
  pattern.clear();
  std::string name = type;
  // Pads or cuts to eight characters, so short names match too and reading name[3] stays in range.
  name.resize(8, ' ');
  if (name.compare(0, 3, "UPC") == 0) {
    if (name[3] == 'A') build_upc_a(extra, code, pattern, error);
    else if (name[3] == 'E') build_upc_e(code, pattern, error);
    else error = kBadUpcVersion;
  } else if (name == "CODE-39 ") {
    build_code39(code, pattern, error);
  } else if (name == "INT2OF5 ") {
    build_i25(code, pattern, error);
  } else if (name == "CODABAR ") {
    build_codabar(code, pattern, error);
  } else {
    // No builder ran, so the pattern is still empty although error 1 otherwise goes with a built
    // one.
    error = kBadCharacter;
  }
  // Relies on the numbering of the errors: only kBadCharacter, the lowest, keeps its pattern.
  if (error >= kBadCheckDigit) pattern.clear();
}

}  // namespace cvx
