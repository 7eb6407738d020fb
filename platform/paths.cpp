#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <vector>

namespace cvx {

void PathMap::set_drive(char letter, std::string host_dir) {
  drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::move(host_dir);
}

namespace {

// The entry of dir whose name equals part without regard to case, or part in capitals.
std::string match_part(const std::string& dir, const std::string& part) {
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string exact, folded;
    while (dirent* e = ::readdir(d)) {
      if (part == e->d_name) exact = e->d_name;
      else if (folded.empty() && strcasecmp(part.c_str(), e->d_name) == 0) folded = e->d_name;
    }
    ::closedir(d);
    if (!exact.empty()) return exact;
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
