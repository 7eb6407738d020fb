/*
 * Reads "key = value" text into a map and answers lookups from it. Keys are lowered both when
 * stored and when looked up, which is what makes them case-insensitive; values keep their case.
 */
#include "platform/settings.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace cvx {

namespace {
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string trim(const std::string& s) {
  // Stripping "\r" lets files with CRLF line ends parse like the others, as load opens them in
  // binary mode.
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}
}  // namespace

Settings Settings::parse(const std::string& text) {
  Settings s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    // Only the first "=" separates, so "Opt = a=b" stores "a=b" under "opt". A line without one is
    // skipped.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // A key given twice keeps its last value.
    s.values_[lower(trim(t.substr(0, eq)))] = trim(t.substr(eq + 1));
  }
  return s;
}

Settings Settings::load(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str());
}

std::string Settings::get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(lower(key));
  return it == values_.end() ? fallback : it->second;
}

int Settings::get_int(const std::string& key, int fallback) const {
  auto it = values_.find(lower(key));
  if (it == values_.end()) return fallback;
  try {
    // stoi reads a leading number, so "12x" gives 12. It throws on text without one or out of int
    // range, and the fallback is returned.
    return std::stoi(it->second);
  } catch (...) {
    return fallback;
  }
}

bool Settings::has(const std::string& key) const { return values_.count(lower(key)) != 0; }

void Settings::set(const std::string& key, const std::string& value) { values_[lower(key)] = value; }

std::map<std::string, std::string> Settings::with_prefix(const std::string& prefix) const {
  std::map<std::string, std::string> out;
  std::string p = lower(prefix);
  // With "printer.", the key "printer.lpt1" comes out as "lpt1". A key shorter than the prefix
  // compares unequal.
  for (const auto& [k, v] : values_)
    if (k.compare(0, p.size(), p) == 0) out[k.substr(p.size())] = v;
  return out;
}

}  // namespace cvx
