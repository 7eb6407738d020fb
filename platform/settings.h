// Station settings: a small text file of the station's (STATION.INI in its directory).
// Lines "key = value"; "#" starts a comment line; keys are case-insensitive.
#pragma once

#include <map>
#include <string>

namespace cvx {

class Settings {
 public:
  static Settings parse(const std::string& text);
  // Missing file: empty settings.
  static Settings load(const std::string& host_path);

  std::string get(const std::string& key, const std::string& fallback = "") const;
  int get_int(const std::string& key, int fallback) const;
  bool has(const std::string& key) const;
  void set(const std::string& key, const std::string& value);
  // All keys starting with prefix (lower case), prefix cut off.
  std::map<std::string, std::string> with_prefix(const std::string& prefix) const;

 private:
  std::map<std::string, std::string> values_;  // keys in lower case
};

}  // namespace cvx
