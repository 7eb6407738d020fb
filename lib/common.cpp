#include "lib/common.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace cvx {

namespace {

// The rounding addend 0.500001 and the zero threshold 1E-6 are single-precision constants; the
// double arithmetic uses the single's exact value, not the double nearest to 0.500001.
constexpr float kAddendSingle = 0.500001f;
constexpr double kAddendDouble = static_cast<double>(kAddendSingle);
constexpr float kZeroSingle = 1e-6f;
constexpr double kZeroDouble = static_cast<double>(kZeroSingle);
constexpr float kTextAddendSingle = 0.50001f;

double PowerOfTen(int places) {
  // Exact for 0..22; beyond that no exact double exists anyway.
  static constexpr double kTable[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (places >= 0 && places <= 22) return kTable[places];
  return std::pow(10.0, places);
}

int FieldPlaces(int places) { return places < 1 || places > 5 ? 5 : places; }

// The digits of v in positional form, at most max_digits significant and as few as give back the
// same value; no zero before the point, no trailing zeros, no exponent.
template <class T>
std::string ShortestText(T v, int max_digits) {
  if (v == 0) return "0";
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
  char buf[64];
  for (int prec = 1; prec <= max_digits; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*e", prec - 1, static_cast<double>(v));
    T back;
    if constexpr (std::is_same_v<T, float>)
      back = std::strtof(buf, nullptr);
    else
      back = std::strtod(buf, nullptr);
    if (back == v) break;
  }
  // buf holds "d.ddde[+-]xx" at the precision that gave v back (or the maximum).
  std::string s = buf;
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  size_t epos = s.find('e');
  int exp10 = std::atoi(s.c_str() + epos + 1);
  std::string digits;
  for (size_t i = 0; i < epos; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string int_part, frac_part;
  if (exp10 >= 0) {
    size_t n_int = static_cast<size_t>(exp10) + 1;
    if (digits.size() <= n_int) {
      int_part = digits + std::string(n_int - digits.size(), '0');
    } else {
      int_part = digits.substr(0, n_int);
      frac_part = digits.substr(n_int);
    }
  } else {
    frac_part = std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
  }
  std::string out = sign + int_part;
  if (!frac_part.empty()) out += "." + frac_part;
  return out;
}

std::string Cut(const std::string& s, int width) {
  if (width <= 0) return "";
  return s.substr(0, static_cast<size_t>(width));
}

}  // namespace

double RoundDouble(double x, int places) {
  double a = std::fabs(x);
  if (a < kZeroDouble) return 0.0;
  double p = PowerOfTen(places);
  double r = std::floor(a * p + kAddendDouble) / p;
  return x < 0 ? -r : r;
}

double RoundDoubleField(double stored, int places) { return RoundDouble(stored, FieldPlaces(places)); }

float RoundSingleField(float stored, int places) {
  if (std::fabs(stored) < kZeroSingle) return 0.0f;
  return static_cast<float>(RoundDouble(static_cast<double>(stored), FieldPlaces(places)));
}

float RoundSingleTo4(float x) {
  float a = std::fabs(x);
  if (a < kZeroSingle) return 0.0f;
  // Each step stored as a single, as the single-precision arithmetic did.
  float scaled = a * 10000.0f;
  float raised = scaled + kAddendSingle;
  float r = std::floor(raised) / 10000.0f;
  return x < 0 ? -r : r;
}

std::string DoubleToText5(double x, int width) {
  double v = std::floor(std::fabs(x) * 100000.0 + kAddendDouble) / 100000.0;
  std::string t = ShortestText(v, 16);
  // A value that rounds to 0 shows no sign.
  if (x < 0 && v != 0) t = "-" + t;
  return Cut(t, width);
}

std::string SingleToText4(float x, int width) {
  float scaled = std::fabs(x) * 10000.0f;
  float raised = scaled + kTextAddendSingle;
  float v = std::floor(raised) / 10000.0f;
  std::string t = ShortestText(v, 7);
  if (x < 0 && v != 0) t = "-" + t;
  return Cut(t, width);
}

std::string IntegerToText(int n, int width) {
  long long v = n;
  std::string t = std::to_string(v < 0 ? -v : v);
  if (v < 0) t = "-" + t;
  return Cut(t, width);
}

double TextToNumber(const std::string& text) {
  const char* s = text.c_str();
  while (*s == ' ') ++s;
  return std::strtod(s, nullptr);
}

double MaxDouble(double a, double b) { return a > b ? a : b; }

std::string DottedDate(const std::string& yymmdd) {
  auto part = [&](size_t from) { return from < yymmdd.size() ? yymmdd.substr(from, 2) : std::string(); };
  return part(0) + "." + part(2) + "." + part(4);
}

bool IsLeapYear(int yy) {
  int y = 1900 + yy;
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

std::string PadRight(const std::string& text, int width) {
  if (width <= 0) return "";
  std::string s = text.substr(0, static_cast<size_t>(width));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

std::string LeftJustify(const std::string& text, int width) { return PadRight(text, width); }

std::string RightJustify(const std::string& text, int width) {
  if (width <= 0) return "";
  size_t w = static_cast<size_t>(width);
  std::string s = std::string(w, ' ') + text;
  return s.substr(s.size() - w);
}

int CenteredColumnBlanks(int length) {
  int n = 79 - length;  // twice the blanks
  if (n <= 0) return 0;
  int half = n / 2;
  if (n % 2 == 0) return half;
  // A half goes to the even neighbour.
  return half % 2 == 0 ? half : half + 1;
}

std::string CenteredText(Run& r, const std::string& text) {
  r.scr().color_fg(r.cb.colour_foreground);
  return std::string(static_cast<size_t>(CenteredColumnBlanks(static_cast<int>(text.size()))), ' ') + text;
}

namespace {
std::string FileName(const ContextBlock& cb, const std::string& name, const char* extension) {
  std::string p = cb.data_path;
  // A path of blanks names no directory; prefixing the blanks would name a file nobody else finds.
  if (p.find_first_not_of(' ') == std::string::npos)
    p.clear();
  else if (p.back() != '\\')
    p += '\\';
  std::string full = p + name + extension;
  if (cb.data_drive.empty()) return full;
  return cb.data_drive + ":" + full;
}
}  // namespace

bool IsFileNameCode(const std::string& code) {
  if (code.size() != 2) return false;
  for (char c : code)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

std::string DataFileName(const ContextBlock& cb, const std::string& name) { return FileName(cb, name, ".RND"); }

std::string WorkFileName(const ContextBlock& cb, const std::string& name) { return FileName(cb, name, ".NEW"); }

}  // namespace cvx
