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

void apply_drive_settings(const Settings& s, PathMap& paths) {
  for (const auto& [k, v] : s.with_prefix("drive."))
    if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]))) paths.set_drive(k[0], v);
}

}  // namespace cvx
