/*
 * Finds program files by name without regard to case, and screens and applies the settings that
 * name host places. unsafe_setting passes values through reaches_outside and returns the message
 * for the first one refused. apply_drive_settings checks only the drive letter, so it relies on
 * unsafe_setting having come back empty before it.
 */
#include "platform/station.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>

namespace cvx {

std::string ProgramDir::find(const std::string& file_name) {
  if (file_name.empty() || file_name.find('/') != std::string::npos) return {};
  std::string found;
  if (DIR* d = ::opendir(dir_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      // When two entries differ only in case, the first one readdir returns wins.
      if (strcasecmp(file_name.c_str(), e->d_name) == 0) {
        found = dir_ + "/" + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  struct stat sb {};
  if (found.empty() || ::stat(found.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return {};
  return found;
}

namespace {

bool reaches_outside(const std::string& v) {
  if (v.find('\0') != std::string::npos) return true;
  size_t start = 0;
  while (start <= v.size()) {
    size_t end = v.find_first_of("/\\:", start);
    if (end == std::string::npos) end = v.size();
    // Only a whole part equal to ".." counts: "/srv/cvx/a..b" passes, while "\DATA\..\" is caught
    // at its third part, after an empty one and "DATA". After a trailing separator start equals
    // v.size(), which compare accepts as an empty part.
    if (v.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string printable(const std::string& v) {
  std::string out;
  for (char c : v) out += c == '\0' ? std::string("<NUL>") : std::string(1, c);
  return out;
}

std::string refusal(const std::string& key, const std::string& value) {
  return "The setting " + key + " = " + printable(value) +
         " in STATION.INI is refused: \"..\" or a NUL in it reaches outside the directory it names.";
}

}  // namespace

std::string unsafe_setting(const Settings& s) {
  if (reaches_outside(s.get("data_path"))) return refusal("data_path", s.get("data_path"));
  for (const auto& [k, v] : s.with_prefix("drive."))
    if (reaches_outside(v)) return refusal("drive." + k, v);
  if (reaches_outside(s.get("printer_port"))) return refusal("printer_port", s.get("printer_port"));
  for (const auto& [k, v] : s.with_prefix("printer.")) {
    // The port name is checked too: "printer..." leaves ".." as k.
    if (reaches_outside(k)) return refusal("printer." + k, v);
    // A pipe's target is a command, not a place: only a NUL, which would cut it, is refused.
    const bool pipe = v.compare(0, 5, "pipe:") == 0;
    if (pipe ? v.find('\0') != std::string::npos : reaches_outside(v)) return refusal("printer." + k, v);
  }
  return {};
}

void apply_drive_settings(const Settings& s, PathMap& paths) {
  for (const auto& [k, v] : s.with_prefix("drive."))
    if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]))) paths.set_drive(k[0], v);
}

}  // namespace cvx
