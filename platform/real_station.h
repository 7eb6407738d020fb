// The real station: this terminal session's screen and keyboard on the controlling tty, the host's
// clock, shell, printers and files. The station directory is the current working directory.
#pragma once

#include <memory>
#include <string>

#include "platform/station.h"

namespace cvx {

// Builds the station and takes over the terminal (raw mode, alternate screen). On failure (no
// terminal, a terminal smaller than 80x25) returns null with a message for the user in *error,
// the terminal left as it was.
//
// Settings read from STATION.INI in the station directory:
//   drive.X       host directory of drive letter X
//   programs      directory of the program files (default: the directory of this executable)
//   printer.PORT  target of a printer port (see platform/printer.h)
std::unique_ptr<Station> make_terminal_station(std::string* error);

// Puts the terminal back as it was found: cooked mode, cursor on, default colours, main screen.
// Idempotent; safe to call from a signal handler. Call it before exec'ing another program; it is
// also called at exit, on std::terminate and on SIGINT, SIGTERM and SIGHUP.
void restore_terminal();

}  // namespace cvx
