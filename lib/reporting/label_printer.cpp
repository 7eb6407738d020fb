/*
 * Handles the operator's side and the bar-code side of label printing on two printer models.
 * SelectLabelPrinter() settles the printer number and fills the matching control array, and
 * PrintBarCode() later reads the array alone, so number and array have to change together. The
 * last three control strings are numbers packed into two bytes, which PrintBarCode() unpacks to
 * scale the bars.
 */
#include "lib/reporting/label_printer.h"

#include "formats/codec.h"
#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/print_job.h"
#include "lib/screen/option_window.h"

namespace cvx {

namespace {

constexpr char kEsc = 27;

// The braces build the string from three single characters, so a zero byte such as the one in
// esc('s', 0) is kept.
std::string esc(char c, int byte) { return std::string{kEsc, c, static_cast<char>(byte)}; }

std::string two_bytes(int v) {
  std::string s(2, '\0');
  codec::put_i16(s, 0, static_cast<int16_t>(v));
  return s;
}

int number(const std::string& two) { return codec::get_i16(two, 0); }

// shown holds the length of the message now on the row, 0 when the row is blank. Old text is
// cleared first only when its length differs, since equal lengths overwrite each other exactly.
void show_ready(Run& r, int row, int printer, size_t& shown) {
  Screen& s = r.scr();
  const std::string text = std::string("Ready ") + kLabelPrinterNames[static_cast<size_t>(printer - 1)] +
                           " printer. Press <space> to continue.";
  s.color(r.cb.colour_text, r.cb.colour_background);
  if (shown != 0 && shown != text.size()) {
    s.locate(row, 1);
    s.print(std::string(79, ' '));
  }
  const std::string centred = CenteredText(r, text);
  s.color(r.cb.colour_text, r.cb.colour_background);
  s.locate(row, 1);
  s.print(centred);
  shown = text.size();
}

}  // namespace

LabelPrinterControls LabelPrinterControlStrings(int printer) {
  LabelPrinterControls c;
  c[0] = esc('s', 1);
  c[1] = esc('s', 0);
  c[2] = esc('U', 1);
  c[3] = esc('U', 0);
  if (printer == 2) {
    c[4] = esc('A', 8);
    c[5] = esc('A', 12);
    c[6] = two_bytes(240);
    c[7] = two_bytes(3);
    c[8] = two_bytes(4);
  } else {
    c[4] = esc('3', 21);
    c[5] = esc('3', 30);
    c[6] = two_bytes(180);
    c[7] = two_bytes(39);
    c[8] = two_bytes(3);
  }
  return c;
}

void SelectLabelPrinter(Run& r, int row, int& printer, LabelPrinterControls& controls) {
  const ContextBlock& cb = r.cb;
  if (printer == 0) printer = 1;
  // Runs after 0 has become 1, so a number outside 1 and 2, such as 7, ends as printer 2 and the
  // name lookup stays in range.
  if (printer != 1 && printer != 2) printer = 2;
  controls = LabelPrinterControlStrings(printer);
  size_t shown = 0;
  show_ready(r, row, printer, shown);
  for (;;) {
    const std::string k = r.kb().read_key();
    if (k == " " || k == "\x1b") return;
    r.scr().locate(row, 1);
    r.scr().print(std::string(79, ' '));
    shown = 0;
    if (k != cb.key_ignored) continue;
    int chosen = printer;
    for (;;) {
      PickOptionsIn in;
      in.row = 10;
      in.column = 30;
      in.title = "Label Printers";
      in.options = {kLabelPrinterNames[0], kLabelPrinterNames[1]};
      in.count = 2;
      in.choice = chosen == 99 ? 2 : chosen;
      const PickOptionsOut out = PickOptions(r, in);
      // A window left without a valid choice keeps the earlier pick, so the question below still
      // has a name to show.
      if (out.choice == 1 || out.choice == 2) chosen = out.choice;
      int column = 0;
      std::string answer;
      AskYesNo(r, std::string("You have chosen ") + kLabelPrinterNames[static_cast<size_t>(chosen - 1)] +
                      ". Is this correct",
               row, column, -1, answer, cb.colour_message);
      if (answer == "Y") break;
    }
    printer = chosen;
    controls = LabelPrinterControlStrings(printer);
    show_ready(r, row, printer, shown);
  }
}

void PrintBarCode(Run& r, const std::string& pattern, const LabelPrinterControls& controls) {
  const int dpi = number(controls[6]), mode = number(controls[7]), per_module = number(controls[8]);
  OpenPrintFile(r, "LPT1:");
  PrintControl(r, controls[0]);
  PrintControl(r, controls[2]);
  PrintControl(r, controls[4]);
  for (int pass = 0; pass < 3; ++pass) {
    std::string bytes;
    for (size_t m = 0; m < pattern.size();) {
      // Blank modules print nothing; the next bar's absolute move skips over them.
      if (pattern[m] != '1') {
        ++m;
        continue;
      }
      size_t end = m;
      while (end < pattern.size() && pattern[end] == '1') ++end;
      // The gap before the run as an absolute move in 1/60 inch.
      const int dots_before = static_cast<int>(m) * per_module;
      // The half divisor rounds to the nearest unit: module 1 on printer 1 is 3 dots, and (180 +
      // 90) / 180 gives 1.
      bytes += std::string{kEsc, '$'} + two_bytes(dpi > 0 ? (dots_before * 60 + dpi / 2) / dpi : 0);
      const int columns = static_cast<int>(end - m) * per_module;
      bytes += std::string{kEsc, '*', static_cast<char>(mode)} + two_bytes(columns);
      // Three bytes of set dots follow for each column announced: two modules on printer 1 make 6
      // columns and 18 bytes.
      bytes.append(static_cast<size_t>(3 * columns), static_cast<char>(255));
      m = end;
    }
    bytes += "\n";
    // Puts the head back at the left for the next pass.
    bytes += std::string{kEsc, '$'} + two_bytes(0);
    PrintControl(r, bytes);
  }
  PrintControl(r, controls[1]);
  PrintControl(r, controls[3]);
  PrintControl(r, controls[5]);
  PrintLine(r);
  OpenPrintFile(r, "LPT1:");
}

}  // namespace cvx
