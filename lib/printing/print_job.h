// Printed output: file 99 (a printer port or the screen report file SCREEN.REP) and the printer
// device itself, the bracket around a print job, the centred report title and the page break.
//
// A program is in report mode once a printing routine has seen printer_code negative; then the
// library's printing goes to file 99, otherwise to the printer device. A spooled job (print_spool
// above 0 and not 9) is collected and handed to its port as one job when it ends, so that stations
// printing at once never mix their lines. A port that cannot be opened or written goes to the
// common error handler as "printer not ready" and is tried again after the key.
#pragma once

#include <string>
#include <string_view>

#include "lib/base/context_block.h"

namespace cvx {

class Run;

// The port a printer_port names: "LPT2", "COM1" and "COM2" as they are, every other value "LPT1".
std::string PrinterPortOf(const ContextBlock& cb);
// The device file 99 is opened on for that port: the port followed by ":".
std::string PrinterDeviceName(const ContextBlock& cb);

// Where a printed text goes.
enum class PrintTarget {
  File99,  // the report output as opened
  Device,  // the printer device of the port in force
};

// ---- File 99 ----

// Closes file 99 and opens it for output on a printer device ("LPT1:", "LPT2:", "COM1:", "COM2:";
// any other name prints to LPT1).
void OpenPrintFile(Run& r, const std::string& device);
// Closes file 99, deletes SCREEN.REP in the station's directory and opens it anew as file 99.
void OpenScreenReportFile(Run& r);
// Closes file 99; what a spooled job collected for its port is handed over first.
void ClosePrintFile(Run& r);
bool PrintFileOpen(Run& r);
bool PrintFileIsScreen(Run& r);
// The port file 99 is open on ("LPT1" ...), empty when it is closed or the screen report file.
std::string PrintFilePort(Run& r);

// ---- Writing ----

// The text without a line end.
void PrintText(Run& r, std::string_view text, PrintTarget t = PrintTarget::File99);
// The text and the line end (CR LF).
void PrintLine(Run& r, std::string_view text = {}, PrintTarget t = PrintTarget::File99);
// Printer control bytes: sent as they are, without moving the print column.
void PrintControl(Run& r, std::string_view bytes, PrintTarget t = PrintTarget::File99);
// Blanks up to the print column (1-based); a position already past it moves to the next line first.
void PrintTab(Run& r, int column, PrintTarget t = PrintTarget::File99);
// The column the next character is printed at.
int PrintColumn(Run& r, PrintTarget t = PrintTarget::File99);

// ---- Report mode and where the library prints ----

// Notes report mode when printer_code is negative; true once it was.
bool InReportMode(Run& r);
// print_to_screen set in report mode: the report goes to SCREEN.REP.
bool ScreenOutput(Run& r);
// The output of the library's printing routines: file 99 in report mode, else the printer device.
PrintTarget LibraryOutput(Run& r);
// The printer device "directly": in report mode with file 99 on a port, that same port's output,
// so that page feeds stay in order with the report's lines and inside its job.
PrintTarget DirectOutput(Run& r);

// While one lives, the library prints on the printer device also in report mode (the test page).
class DeviceOutputScope {
 public:
  explicit DeviceOutputScope(Run& r);
  ~DeviceOutputScope();
  DeviceOutputScope(const DeviceOutputScope&) = delete;
  DeviceOutputScope& operator=(const DeviceOutputScope&) = delete;

 private:
  Run& r_;
};

// What the printer selection remembers for the rest of the program's run.
struct PrinterChoiceMemory {
  int last_port = 0;              // option of the port window chosen last, 0 for none
  std::string spool_destination;  // command file name without extension, once one was chosen
};
PrinterChoiceMemory& RememberedPrinterChoice(Run& r);

// ---- The three framing routines ----

// start -1: the job begins; 0: it ends (HP LaserJet II reset, end-of-file mark of a screen job,
// hand-over of a spooled job).
void BracketPrintJob(Run& r, int unused, int spool, int start);
// The title as one line, centred over width columns, in wide print on a wide report.
void PrintReportTitle(Run& r, const std::string& title, int width, int condensed);
// page + 1; when lines were printed, empty lines up to page_length (none to the screen); line 0.
void AdvanceToNewPage(Run& r, int& page, int& line);

}  // namespace cvx
