// The two label printers: which one is loaded (chosen at the ready message), their control strings,
// and a bar-code pattern printed on them as dot graphics.
#pragma once

#include <array>
#include <string>

namespace cvx {

class Run;

inline constexpr std::array<const char*, 2> kLabelPrinterNames = {"Epson LQ-570", "Roland PR-1112"};

// controls[0] .. [8] are control strings 1 to 9: print direction on and off, unidirectional on and
// off, the graphics line spacing and the normal one, then dots per inch, graphics mode and dots per
// module as 2-byte little-endian integers.
using LabelPrinterControls = std::array<std::string, 9>;
LabelPrinterControls LabelPrinterControlStrings(int printer);

// "Ready <name> printer. Press <space> to continue." centred on the row until space or Esc;
// key_ignored opens the window of the two printers (asked until confirmed); any other key blanks
// the row. printer 0 is taken as 1.
void SelectLabelPrinter(Run& r, int row, int& printer, LabelPrinterControls& controls);

// The pattern ("1" a bar module) as three passes of dot graphics on the first parallel port's
// printer (file 99), which is opened again for that port afterwards.
void PrintBarCode(Run& r, const std::string& pattern, const LabelPrinterControls& controls);

}  // namespace cvx
