// A station is one terminal session: a workstation with its own screen, keyboard, clock, printer
// ports, shell and working directory, sharing the data directory with every other station.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/shell.h"

namespace cvx {

// Where the programs are: chaining starts another one by file name.
class Programs {
 public:
  virtual ~Programs() = default;
  // Host path of the program file (matched without regard to case), or empty when there is none.
  virtual std::string find(const std::string& file_name) = 0;
};

class ProgramDir : public Programs {
 public:
  explicit ProgramDir(std::string dir) : dir_(std::move(dir)) {}
  std::string find(const std::string& file_name) override;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

class Station {
 public:
  virtual ~Station() = default;

  Screen& screen() { return *screen_; }
  Keyboard& keys() { return *keys_; }
  FileSystem& fs() { return *fs_; }
  Clock& clock() { return *clock_; }
  Shell& shell() { return *shell_; }
  Printers& printers() { return *printers_; }
  Programs& programs() { return *programs_; }
  const Settings& settings() const { return settings_; }
  const PathMap& paths() const { return paths_; }
  // The station's own directory (SCREEN.REP, CVXSHELL.BAT, the spool command files, the hand-off).
  const std::string& dir() const { return paths_.cwd(); }
  std::string host_path(const std::string& system_name) const { return paths_.host(system_name); }

  // The context block's hand-off file of this station.
  std::string handoff_path() const { return dir() + "/HANDOFF.CVX"; }

 protected:
  Screen* screen_ = nullptr;
  Keyboard* keys_ = nullptr;
  FileSystem* fs_ = nullptr;
  Clock* clock_ = nullptr;
  Shell* shell_ = nullptr;
  Printers* printers_ = nullptr;
  Programs* programs_ = nullptr;
  Settings settings_;
  PathMap paths_;
};

// Applies the settings' "drive.X = DIR" lines to a path map.
void apply_drive_settings(const Settings& s, PathMap& paths);

// The data path, the drive directories and the printer ports name places of their own: a ".." part
// or a NUL would reach outside them (a NUL cuts the name where the host reads it). The message for
// the first such setting, or empty when every one is sound.
std::string unsafe_setting(const Settings& s);

}  // namespace cvx
