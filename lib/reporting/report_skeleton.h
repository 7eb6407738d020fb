// The frame every report program runs in: start-up, the framed specification screen and its
// prompt driver, "Are the above correct", one print job with its page headings and page breaks,
// Esc while printing, and the way out to the report's menu or to the screen-report viewer.
//
// A report derives from ReportProgram, sets its tables (access code, titles, prompt table and
// list) and fills in the hooks; run() then does the rest in this order:
//
//   start    access check (a refusal restarts the master program), printer_code made negative,
//            report date and period from the block, "Reading data from files. Please wait ...",
//            the labels from the prompt list, load(), file 99 opened on the printer device (no
//            job starts until a byte is written), start_checks() (false: the run is abandoned)
//   screen   the framed specification screen, then the driver: ask_prompt(n) per prompt, the
//            keys key_up / key_down / Enter / key_first_field / key_last_field / Esc, and
//            "Are the above correct" after the last prompt ("N": from the first prompt again,
//            each prompt from its own default)
//   print    totals reset, the job bracket, select_printer(), condensed print, the first page
//            heading, print_details() under "Press <esc> to stop printing. ", the closing dashes,
//            print_totals(), "- Report Printing Cancelled -" after an Esc, the feed to the end of
//            the page, the bracket's end, after_print_job()
//   leave    leaving() names the target and message; printer_code positive, return_program,
//            the files closed, the chain
//
// Promises to the hooks: the line counter and the page-break rule are the skeleton's alone. Every
// report line goes through print_line / print_title / count_line, so that line_count is right;
// page_break_if_due() before every line that can start a page prints the heading when
// line_count > page_length - 9. Esc (character 27) read by poll_cancel() sets `cancelled`, and
// the closing lines still follow. An abandoned run prints nothing and goes to the report's menu,
// also when print_to_screen is set; a cancelled one is not abandoned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/screen/field_editor.h"

namespace cvx {

class Run;
struct ContextBlock;

inline constexpr int kReportLineWidth = 132;
inline constexpr const char* kCancelledLine = "- Report Printing Cancelled -";
inline constexpr const char* kViewerProgram = "ZQRV";

struct ReportLeaving {
  std::string target;   // program code
  std::string message;  // completed with "Please wait ..."
};

class ReportProgram {
 public:
  explicit ReportProgram(Run& r);
  virtual ~ReportProgram();
  ReportProgram(const ReportProgram&) = delete;
  ReportProgram& operator=(const ReportProgram&) = delete;

  // The whole run; ends by chaining on (or by a restart of the master program).
  [[noreturn]] void run();

  Run& r;
  ContextBlock& cb;

  // ---- What the report sets before run() (or in load()) ----
  bool access_check = true;            // false: none (the stock overview)
  std::string access_code;             // a code not in the access table is refused
  bool negative_printer_code = true;   // false: printer_code left as it came (labels)
  std::string screen_title;
  std::string printed_title;
  std::string subtitle_1, subtitle_2;  // each its own centred heading line when not empty
  std::vector<std::string> prompt_table;  // text of prompt k at [k - 1]
  std::vector<int> prompt_list;           // prompt numbers in screen order, 0 for an empty row
  // false: no condensed strings, page heading, closing dashes, totals, cancel line or feed (labels,
  // and the reports whose print_details() frames its own output).
  bool frame_lines = true;
  std::string printing_help = "Press <esc> to stop printing. ";  // centred on row 24 while printing
  // false: the report prints the cancel line itself where the Esc was seen, not after the totals.
  bool cancel_line_at_close = true;
  int confirm_row = 23;                // the row of "Are the above correct"
  bool draw_screen_when_abandoned = false;
  // The report's menu, where an abandoned run or a printed one goes (leaving()'s default).
  std::string menu_target = "ZQMN";
  std::string menu_message = "Returning to inventory reports menu";

  // ---- The selection screen ----
  std::vector<std::string> labels;   // labels[i - 1] is list row i; empty for a 0 entry
  std::vector<int> answer_columns;   // filled when the screen is drawn
  std::vector<int> prompt_numbers;   // the non-zero entries of the list, in order
  int prompt_index = 1;              // 1 .. prompt count
  int row_index = 1;                 // 1 .. label count
  std::string key;                   // the key that ended the last field; "" for Enter
  std::string arrival_key;           // the key that brought the driver to this prompt
  bool abandoned = false;
  std::string report_date;  // "yymmdd", from accounting_date
  int report_period = 0;    // from fiscal_period

  int screen_row() const { return row_index + 2; }
  int answer_column() const;

  // ---- Print state ----
  int page = 0;
  int line_count = 0;
  bool cancelled = false;
  bool first_line_of_page = false;

  // ---- For the prompt routines ----
  // Row 24 cleared (79 blanks), then the help text centred on it.
  void show_help(const std::string& text);
  void clear_row(int row, int from_column = 1, int width = 79);
  // The sentence over the label row from column 5, once an answer is accepted.
  void show_echo(const std::string& sentence);
  // The field editor at the current row and answer column with the exit keys on (the caller sets
  // length, width and the kind of input); `key` holds the key that ended it, Esc abandons the run.
  EditFieldOut EditAnswer(EditFieldIn in);
  // A one-letter answer out of `allowed` (or a blank) at the current row and answer column,
  // starting as `start`; another letter beeps and is asked again. Esc abandons the run. Returns the
  // answer padded to 1; `key` holds the key that ended the field.
  std::string EnterOneOf(const std::string& allowed, const std::string& start = "");

  // ---- For the heading, detail and totals hooks ----
  void print_text(std::string_view text);             // no line end
  void print_at(int column, std::string_view text);   // from the print column, no line end
  void print_line(std::string_view text = {});        // ends the line: line_count + 1
  void print_title(const std::string& title);         // centred over 132 columns: line_count + 1
  void count_line();                                  // a line printed by other means
  // The page heading: page number + 1, the feed when lines were printed, line_count 0,
  // print_heading_lines(), the first-line-of-page flag set.
  void print_page_heading();
  // Before a line that can start a page: the heading when line_count > page_length - 9.
  void page_break_if_due();
  // Reads the keyboard without waiting: Esc sets `cancelled`. True once the printing is cancelled.
  bool poll_cancel();

 protected:
  // ---- Hooks ----
  virtual void load() {}                        // lists and files of the report
  virtual bool start_checks() { return true; }  // false: the run is abandoned
  virtual void ask_prompt(int number) = 0;      // sets `key`, may set `abandoned`
  virtual void reset_totals() {}
  virtual void select_printer();                // SelectPrinter(1, -1, -1, 23)
  virtual void print_heading_lines() {}
  virtual void print_details() {}
  virtual void print_totals() {}
  virtual void after_print_job() {}             // the sort work file closed and deleted
  virtual ReportLeaving leaving();              // viewer after a screen report, else the menu
  // Before each prompt: its label and "?" over the row, padded to 70 (wiping the last answer).
  // A report whose prompt routines show their own labels overrides it to show nothing.
  virtual void show_prompt_label();

 private:
  void start();
  void build_labels();
  void drive_prompts();
  void step(const std::string& k);
  void print_job();
  [[noreturn]] void leave();
};

// The earliest period end of the fiscal years set up that is not before the date; a date after
// them all gives period end 12 of the latest year set up; with no year set up, the date itself.
std::string RoundUpToPeriodEnd(const ContextBlock& cb, const std::string& yymmdd);

}  // namespace cvx
