// The system names files as DOS did: an optional drive letter, "\" between the parts, any case.
// PathMap maps such a name onto the host: the drive through the station's settings, "\" to "/", and
// each part matched without regard to case against what exists, so that one file is found whatever
// case a program writes. A part that does not exist yet is created in capitals.
#pragma once

#include <map>
#include <string>

namespace cvx {

class PathMap {
 public:
  // cwd: the station's own directory, where names without a drive and path land.
  explicit PathMap(std::string cwd = ".") : cwd_(std::move(cwd)) {}
  void set_drive(char letter, std::string host_dir);
  const std::string& cwd() const { return cwd_; }
  // Host path for a system name. An unknown drive letter gives an empty string (a bad file name).
  std::string host(const std::string& system_name) const;

 private:
  std::string cwd_;
  std::map<char, std::string> drives_;
};

}  // namespace cvx
