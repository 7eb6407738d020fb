/*
 * Fills the first number field or text place of a mask and copies the rest unchanged. For numbers,
 * FormatMask scans for the first position where a field can start, ParseNumberField measures it
 * into a NumberField, and FormatNumberField fits sign, currency and digits into the measured
 * places. RoundDecimal supplies those digits as text. A mask without a matching field comes back
 * as it is.
 */
#include "lib/mask.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cvx {

namespace {

// False past the end of the mask, so the lookahead at i + 1 and i + 2 needs no bounds checks of
// its own.
bool At(const std::string& m, size_t i, char c) { return i < m.size() && m[i] == c; }

// A number field's body starts with "#", ".#", "$$" or "**".
bool BodyStart(const std::string& m, size_t i) {
  return At(m, i, '#') || (At(m, i, '.') && At(m, i + 1, '#')) || (At(m, i, '$') && At(m, i + 1, '$')) ||
         (At(m, i, '*') && At(m, i + 1, '*'));
}

bool NumberFieldStart(const std::string& m, size_t i) {
  return BodyStart(m, i) || (At(m, i, '+') && BodyStart(m, i + 1));
}

struct NumberField {
  size_t begin = 0, end = 0;  // [begin, end) in the mask
  bool lead_sign = false;     // leading "+": the sign floats in front of the digits
  char trail_sign = 0;        // trailing "-" or "+"
  bool fill_stars = false;
  bool currency = false;
  bool commas = false;
  bool point = false;
  int left_places = 0;  // positions before the point, the leading sign's included
  int decimals = 0;
};

// Expects a position that NumberFieldStart accepted. It takes the longest field from there: sign,
// fill or currency, digit places, decimals, trailing sign. "$$###.##" gives 5 left places and 2
// decimals.
NumberField ParseNumberField(const std::string& m, size_t i) {
  NumberField f;
  f.begin = i;
  if (At(m, i, '+')) {
    f.lead_sign = true;
    ++f.left_places;
    ++i;
  }
  if (At(m, i, '*') && At(m, i + 1, '*')) {
    f.fill_stars = true;
    f.left_places += 2;
    i += 2;
    if (At(m, i, '$')) {
      f.currency = true;
      ++f.left_places;
      ++i;
    }
  } else if (At(m, i, '$') && At(m, i + 1, '$')) {
    f.currency = true;
    f.left_places += 2;
    i += 2;
  }
  for (;;) {
    if (At(m, i, '#')) {
      ++f.left_places;
      ++i;
    } else if (At(m, i, ',') && (At(m, i + 1, '#') || At(m, i + 1, ',') || (At(m, i + 1, '.') && At(m, i + 2, '#')))) {
      // A comma belongs to the field only when more of the field follows; the one in "###, " stays
      // literal. It counts as a place because the printed separator takes one.
      f.commas = true;
      ++f.left_places;
      ++i;
    } else {
      break;
    }
  }
  if (At(m, i, '.') && At(m, i + 1, '#')) {
    f.point = true;
    ++i;
    while (At(m, i, '#')) {
      ++f.decimals;
      ++i;
    }
  }
  if (!f.lead_sign && (At(m, i, '-') || At(m, i, '+'))) {
    // After a leading "+" a trailing sign is not consumed and stays literal text.
    f.trail_sign = m[i];
    ++i;
  }
  f.end = i;
  return f;
}

// a >= 0, finite: the integer digits and `decimals` fraction digits, rounded half away from zero
// on 15 significant digits, so that binary residues (2.345 held as 2.34499...) do not decide.
void RoundDecimal(double a, int decimals, std::string& int_digits, std::string& frac_digits) {
  // For 2.345 with 2 decimals this prints 2.34500000000000e+00, so d is "234500000000000" and keep
  // is 0 + 1 + 2 = 3. n starts as "234", the next digit 5 rounds it up to "235", and the split
  // gives "2" and "35".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", a);
  std::string s = buf;
  size_t epos = s.find('e');
  int exp10 = std::atoi(s.c_str() + epos + 1);
  std::string d;
  for (size_t i = 0; i < epos; ++i)
    if (s[i] != '.') d += s[i];
  // The value is 0.d times 10^(exp10 + 1); keep the digits down to the last decimal place.
  long keep = static_cast<long>(exp10) + 1 + decimals;
  std::string n;  // the value in units of the last place
  if (keep < 0) {
    n = "0";
  } else if (keep >= static_cast<long>(d.size())) {
    // Places beyond the 15 significant digits are filled with zeros.
    n = d + std::string(static_cast<size_t>(keep) - d.size(), '0');
  } else {
    n = d.substr(0, static_cast<size_t>(keep));
    // With keep at 0, n is empty and the first digit alone decides: 0.005 at 2 decimals becomes
    // "1", one unit of the last place.
    if (d[static_cast<size_t>(keep)] >= '5') {
      int pos = static_cast<int>(n.size()) - 1;
      while (pos >= 0 && n[static_cast<size_t>(pos)] == '9') n[static_cast<size_t>(pos--)] = '0';
      // The carry ran through every digit, as when 9.995 turns "999" into "1000".
      if (pos < 0)
        n.insert(n.begin(), '1');
      else
        ++n[static_cast<size_t>(pos)];
    }
    if (n.empty()) n = "0";
  }
  // Leaves at least one digit before the point, so the split below cannot run past the start of n.
  if (n.size() < static_cast<size_t>(decimals) + 1) n.insert(0, static_cast<size_t>(decimals) + 1 - n.size(), '0');
  int_digits = n.substr(0, n.size() - static_cast<size_t>(decimals));
  frac_digits = n.substr(n.size() - static_cast<size_t>(decimals));
  size_t nz = int_digits.find_first_not_of('0');
  int_digits = nz == std::string::npos ? "0" : int_digits.substr(nz);
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatNumberField(const NumberField& f, double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "%NAN" : (value < 0 ? "%-INF" : "%INF");
  std::string int_digits, frac_digits;
  RoundDecimal(std::fabs(value), f.decimals, int_digits, frac_digits);
  // A value that rounds to nothing is shown without a sign.
  bool negative = value < 0 && (int_digits != "0" || frac_digits.find_first_not_of('0') != std::string::npos);

  std::string sign;
  if (f.lead_sign)
    sign = negative ? "-" : "+";
  else if (!f.trail_sign && negative)
    sign = "-";
  std::string digits = f.commas ? GroupThousands(int_digits) : int_digits;
  std::string head = sign + (f.currency ? "$" : "");
  std::string left = head + digits;
  size_t places = static_cast<size_t>(f.left_places);
  // The 0 before the point is shown only where a place is left for it.
  if (left.size() > places && f.point && int_digits == "0") left = head;
  // For -0.5 in "#.##" the 0 has just been dropped, leaving "-" and then ".50".
  std::string tail;
  if (f.point) tail = "." + frac_digits;
  // A value that is not negative gets a blank here, which keeps columns of figures aligned.
  if (f.trail_sign == '-') tail += negative ? '-' : ' ';
  if (f.trail_sign == '+') tail += negative ? '-' : '+';
  // Built from digits again, so a 0 dropped above returns: -0.5 in ".##" gives "%-0.50".
  if (left.size() > places) return "%" + head + digits + tail;
  return std::string(places - left.size(), f.fill_stars ? '*' : ' ') + left + tail;
}

}  // namespace

std::string FormatMask(const std::string& mask, double value) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!NumberFieldStart(mask, i)) continue;
    NumberField f = ParseNumberField(mask, i);
    return mask.substr(0, f.begin) + FormatNumberField(f, value) + mask.substr(f.end);
  }
  return mask;
}

std::string FormatMaskText(const std::string& mask, const std::string& text) {
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    if (c == '&') return mask.substr(0, i) + text + mask.substr(i + 1);
    if (c == '!') return mask.substr(0, i) + (text.empty() ? std::string(" ") : text.substr(0, 1)) + mask.substr(i + 1);
    if (c == '\\') {
      size_t j = i + 1;
      while (j < mask.size() && mask[j] == ' ') ++j;
      if (j < mask.size() && mask[j] == '\\') {
        size_t width = j - i + 1;
        std::string t = text.substr(0, width);
        t.resize(width, ' ');
        return mask.substr(0, i) + t + mask.substr(j + 1);
      }
    }
  }
  return mask;
}

}  // namespace cvx
