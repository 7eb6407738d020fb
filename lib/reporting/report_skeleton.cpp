/*
 * Takes a report from start-up to the chain to the next program: run() prepares the data, draws
 * the screen, drives the prompts and ends in leave(). The driver keeps two positions in step,
 * prompt_index over the real prompts and row_index over the screen rows, and prints once the
 * answers are confirmed. The abandoned flag cuts the way short to leave(), while cancelled belongs
 * to one print job. A separate function rounds a date up to a fiscal period end.
 */
#include "lib/reporting/report_skeleton.h"

#include <cstdlib>

#include "formats/sysparam.h"
#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/printer_select.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

namespace {

// Enter arrives as an empty key, so without the test for an empty code a key that is not set up in
// the block would be taken for Enter.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

}  // namespace

ReportProgram::ReportProgram(Run& run) : r(run), cb(run.cb) {}

ReportProgram::~ReportProgram() = default;

int ReportProgram::answer_column() const {
  const size_t i = static_cast<size_t>(row_index - 1);
  return i < answer_columns.size() ? answer_columns[i] : 0;
}

// ---- Prompt routines' helpers ----

void ReportProgram::clear_row(int row, int from_column, int width) {
  Screen& s = r.scr();
  s.color(cb.colour_text, cb.colour_background);
  s.locate(row, from_column);
  s.print(std::string(static_cast<size_t>(width), ' '));
}

void ReportProgram::show_help(const std::string& text) {
  clear_row(24);
  Screen& s = r.scr();
  s.locate(24, 1);
  s.print(CenteredText(r, text));
  s.color_fg(cb.colour_text);
}

void ReportProgram::show_echo(const std::string& sentence) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(screen_row(), 5);
  // As wide as the label row, so that nothing of the label or the answer stays beside it.
  s.print(PadRight(sentence, 70));
}

EditFieldOut ReportProgram::EditAnswer(EditFieldIn in) {
  in.row = screen_row();
  in.column = answer_column();
  in.exit_mode = -1;
  const EditFieldOut out = EditField(r, in);
  key = out.exit_key;
  if (is(key, cb.key_exit)) abandoned = true;
  return out;
}

std::string ReportProgram::EnterOneOf(const std::string& allowed, const std::string& start) {
  for (;;) {
    EditFieldIn in;
    in.length = 1;
    in.display_width = 1;
    in.upper_case = -1;
    in.value = start;
    const std::string answer = PadRight(EditAnswer(in).value, 1);
    if (abandoned) return answer;
    if (answer == " " || allowed.find(answer[0]) != std::string::npos) return answer;
    r.kb().bell();
  }
}

// ---- Printing helpers ----

void ReportProgram::print_text(std::string_view text) { PrintText(r, text); }

void ReportProgram::print_at(int column, std::string_view text) {
  PrintTab(r, column);
  PrintText(r, text);
}

void ReportProgram::print_line(std::string_view text) {
  PrintLine(r, text);
  count_line();
}

void ReportProgram::print_title(const std::string& title) {
  PrintReportTitle(r, title, kReportLineWidth, cb.print_condensed);
  count_line();
}

void ReportProgram::count_line() { ++line_count; }

void ReportProgram::print_page_heading() {
  // The old line_count is needed for the feed, so it is cleared only afterwards; the heading lines
  // then count themselves from 0.
  AdvanceToNewPage(r, page, line_count);
  line_count = 0;
  print_heading_lines();
  first_line_of_page = true;
}

void ReportProgram::page_break_if_due() {
  if (line_count > cb.page_length - 9) print_page_heading();
}

bool ReportProgram::poll_cancel() {
  flush_screen_throttled(r);
  // Takes at most one key per call and drops it if it is not Esc; once set, cancelled stays true
  // until print_job() clears it.
  const std::optional<std::string> k = r.kb().poll_key();
  if (k && *k == "\x1b") cancelled = true;
  return cancelled;
}

// ---- Default hooks ----

void ReportProgram::show_prompt_label() {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(screen_row(), 5);
  s.print(PadRight(labels[static_cast<size_t>(row_index - 1)] + "?", 70));
}

void ReportProgram::select_printer() { SelectPrinter(r, 1, -1, -1, 23); }

ReportLeaving ReportProgram::leaving() {
  if (!abandoned && cb.print_to_screen != 0) return {kViewerProgram, "Loading screen report program"};
  return {menu_target, menu_message};
}

// ---- The run ----

void ReportProgram::run() {
  start();
  if (!abandoned || draw_screen_when_abandoned) {
    const SpecificationScreenOut out =
        DrawSpecificationScreen(r, {screen_title, static_cast<int>(labels.size()), labels, answer_columns});
    answer_columns = out.answer_columns;
  }
  drive_prompts();
  leave();
}

void ReportProgram::start() {
  refuse_while_bulk_job_unfinished(r);
  if (access_check) check_access_or_restart(r, access_code);
  if (negative_printer_code) make_printer_code_negative(cb);
  report_date = cb.accounting_date;
  report_period = cb.fiscal_period;
  start_screen(r);
  // Runs before load(), so prompt_table and prompt_list must be complete by now; a change made to
  // them in load() does not reach the labels.
  build_labels();
  load();
  // The port itself is opened by the first byte written, so nothing here starts a job.
  OpenPrintFile(r, PrinterDeviceName(cb));
  // Overwrites the flag, so a load() that finds the run cannot go on must tell it through
  // start_checks().
  abandoned = !start_checks();
}

void ReportProgram::build_labels() {
  labels.clear();
  prompt_numbers.clear();
  for (int n : prompt_list) {
    const bool known = n >= 1 && n <= static_cast<int>(prompt_table.size());
    labels.push_back(known ? prompt_table[static_cast<size_t>(n - 1)] : std::string());
    if (n != 0) prompt_numbers.push_back(n);
  }
  answer_columns.assign(labels.size(), 0);
}

void ReportProgram::drive_prompts() {
  const int last = static_cast<int>(prompt_numbers.size());
  prompt_index = 1;
  row_index = 1;
  arrival_key.clear();
  // Stepping past the last prompt leads to the confirmation; after print_job() prompt_index is
  // still last + 1, which ends the loop. With no prompts the loop is never entered and nothing
  // prints.
  while (!abandoned && prompt_index >= 1 && prompt_index <= last) {
    key.clear();
    show_prompt_label();
    ask_prompt(prompt_numbers[static_cast<size_t>(prompt_index - 1)]);
    if (abandoned) break;
    arrival_key = key;
    step(key);
    if (abandoned || prompt_index <= last) continue;

    int column = 0;
    std::string answer;
    AskYesNo(r, "Are the above correct", confirm_row, column, -1, answer, 0);
    if (answer == "Y") {
      print_job();
    } else {
      prompt_index = 1;
      row_index = 1;
      arrival_key.clear();
    }
  }
}

// Moves both positions together. With the list 1, 0, 3, down from row 1 gives prompt_index 2 and
// row 2, which is empty, so the row goes on to 3; up undoes this. The list has to begin and end
// with a prompt, because the first and last jumps set the row without skipping. An unknown key
// leaves both unchanged and the prompt is asked again.
void ReportProgram::step(const std::string& k) {
  const int last = static_cast<int>(prompt_numbers.size());
  const int rows = static_cast<int>(labels.size());
  auto empty_row = [&](int i) { return i >= 1 && i <= rows && labels[static_cast<size_t>(i - 1)].empty(); };
  if (is(k, cb.key_up)) {
    if (prompt_index > 1) {
      --prompt_index;
      --row_index;
      while (empty_row(row_index)) --row_index;
    }
  } else if (k.empty() || is(k, cb.key_down)) {
    ++prompt_index;
    ++row_index;
    if (prompt_index <= last)
      while (empty_row(row_index)) ++row_index;
  } else if (is(k, cb.key_first_field)) {
    prompt_index = 1;
    row_index = 1;
  } else if (is(k, cb.key_last_field)) {
    prompt_index = last;
    row_index = rows;
  } else if (is(k, cb.key_exit)) {
    abandoned = true;
  }
}

void ReportProgram::print_job() {
  page = 0;
  line_count = 0;
  cancelled = false;
  first_line_of_page = false;
  reset_totals();
  BracketPrintJob(r, 1, cb.print_spool, -1);
  select_printer();
  if (frame_lines && cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_on);
  if (frame_lines) print_page_heading();

  Screen& s = r.scr();
  s.locate(24, 1);
  s.print(CenteredText(r, printing_help));
  s.color_fg(cb.colour_text);
  // Shown at once, because the flush in poll_cancel() is throttled and could leave the help
  // unseen.
  flush_screen_now(r);
  print_details();

  if (frame_lines) {
    print_line(std::string(kReportLineWidth, '-'));
    print_totals();
    if (cancelled && cancel_line_at_close) {
      print_at(52, kCancelledLine);
      print_line();
    }
    // A copy, so that the closing feed does not raise the report's own page number.
    int throwaway = page;
    AdvanceToNewPage(r, throwaway, line_count);
    if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_off);
  }
  BracketPrintJob(r, 1, cb.print_spool, 0);

  clear_row(20, 2, 75);
  clear_row(24);
  after_print_job();
}

void ReportProgram::leave() {
  const ReportLeaving to = leaving();
  // Undoes the negative code set in start(), so it must come before the chain, which does not
  // return.
  make_printer_code_positive(cb);
  leave_to_program(r, to.target, to.message);
}

// ---- Dates ----

std::string RoundUpToPeriodEnd(const ContextBlock& cb, const std::string& yymmdd) {
  // Each end not before the date overwrites the result, so the earliest wins. For 240215 and the
  // ends 240131, 240229, 240331, walked backwards, result becomes 240331, then 240229, and 240131
  // is passed over. A date equal to an end gives that end.
  std::string result;
  bool any = false;
  // Next year, then current, then last: the earliest period end not before the date is met last.
  for (int y = 2; y >= 0; --y) {
    const FiscalYearRecord year = decode_fiscal_year_record(cb.fiscal_year_records[static_cast<size_t>(y)]);
    if (!year.defined()) continue;
    if (!any) result = year.period_end_dates[11];
    any = true;
    for (int p = 11; p >= 0; --p) {
      const std::string& end = year.period_end_dates[static_cast<size_t>(p)];
      if (!(end < yymmdd)) result = end;
    }
  }
  return any ? result : yymmdd;
}

}  // namespace cvx
