// Printer ports LPT1, LPT2, COM1, COM2. Each is mapped by the station's settings to a file, a device
// or a pipe to a command; by default a file in the station's directory, so that nothing is lost.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace cvx {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // NotReady when the port cannot take the bytes.
  virtual FsStatus write(std::string_view bytes) = 0;
  virtual FsStatus close() = 0;
};

class Printers {
 public:
  virtual ~Printers() = default;
  // port: "LPT1", "LPT2", "COM1" or "COM2"; NotReady when it cannot be opened.
  virtual FsStatus open(const std::string& port, std::unique_ptr<PrinterPort>* out) = 0;
};

// Targets, as written in the station settings:
//   file:PATH      appended to (a relative PATH is in the station's directory)
//   device:PATH    a character device, opened for writing
//   pipe:COMMAND   each job is piped to COMMAND run by /bin/sh (for example "lp -d QUEUE")
class HostPrinters : public Printers {
 public:
  HostPrinters(std::string station_dir, std::map<std::string, std::string> targets);
  FsStatus open(const std::string& port, std::unique_ptr<PrinterPort>* out) override;
  std::string target(const std::string& port) const;

 private:
  std::string dir_;
  std::map<std::string, std::string> targets_;
};

}  // namespace cvx
