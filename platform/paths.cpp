#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace cvx {

void PathMap::set_drive(char letter, std::string host_dir) {
  drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::move(host_dir);
}

namespace {

// The entry of dir whose name equals part without regard to case, or part in capitals. The exact
// name is tried first, so that an open costs the same in a directory of a thousand files as in one
// of five; only a name missing as written lists the directory. Nothing is remembered between
// calls: another station may create or rename a file at any time.
std::string match_part(const std::string& dir, const std::string& part) {
  struct stat sb {};
  const std::string exact = dir.empty() || dir.back() == '/' ? dir + part : dir + "/" + part;
  if (::lstat(exact.c_str(), &sb) == 0) return part;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string folded;
    while (dirent* e = ::readdir(d)) {
      if (strcasecmp(part.c_str(), e->d_name) == 0) {
        folded = e->d_name;
        break;
      }
    }
    ::closedir(d);
    if (!folded.empty()) return folded;
  }
  std::string up = part;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

}  // namespace

std::string PathMap::host(const std::string& system_name) const {
  std::string rest = system_name;
  std::string base = cwd_;
  if (!rest.empty() && rest[0] == '/') {
    base = "/";  // a host path, as a station's settings may give the data path
  } else if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
    if (it == drives_.end()) return {};
    base = it->second;
    rest = rest.substr(2);
  }
  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.empty()) return {};
  // The host would cut the name at a NUL and open another file.
  for (const auto& p : parts)
    if (p.find('\0') != std::string::npos) return {};
  std::string path = base;
  for (const auto& p : parts) {
    if (p == ".") continue;
    std::string name = p == ".." ? p : match_part(path, p);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path += name;
  }
  return path;
}

}  // namespace cvx
