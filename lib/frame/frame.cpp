/*
 * Carries a program from its first checks to its end. Starting up tests for unfinished bulk jobs,
 * then the user's access, then prepares the block and the screen; leaving shows a message, updates
 * the block, closes the files and chains. The endings throw ProgramEnd, so nothing after them in
 * the caller runs. What one program passes to the next travels in the context block, which
 * therefore has to be complete before the chain.
 */
#include "lib/frame/frame.h"

#include <cstdlib>
#include <set>

#include "lib/frame/access.h"
#include "lib/common.h"
#include "lib/base/errors.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/screen_flush.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

// program_start does not look here; it goes by the flag in StartSteps. The two must agree: a
// program that sets the flag but is not in this set (or ZQLB) would hand on a negative
// printer_code.
const std::set<std::string> kNegativePrinterCode = {"ZQRE", "ZQLD", "ZQSQ", "ZQPM", "ZQVR",
                                                     "ZQWS", "ZQOV", "ZQTL"};

// The size is tested first because the subtraction would wrap around for a tail longer than the
// text.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- Start-up ----

void check_access_or_restart(Run& r, const std::string& access_code) {
  std::string result;
  CheckProgramAccess(r, access_code, result);
  if (result != kAccessRefused) return;
  // Has to come before the restart, which throws.
  r.files().close_all();
  restart_master(r);
}

void set_work_tag(Run& r) {
  const std::string t = r.st.clock().time_of_day();  // hh:mm:ss
  // The hour is left out: "14:07:05" gives "0705".
  r.cb.work_tag = t.substr(3, 2) + t.substr(6, 2);
}

void make_printer_code_negative(ContextBlock& cb) {
  // Taking the absolute value first makes a second call harmless: -3 stays -3, where a plain
  // change of sign would give 3.
  cb.printer_code = static_cast<int16_t>(-std::abs(cb.printer_code));
}

void make_printer_code_positive(ContextBlock& cb) {
  cb.printer_code = static_cast<int16_t>(std::abs(cb.printer_code));
}

void start_screen(Run& r, bool reading_message) {
  Screen& s = r.scr();
  // The colours are set before the clearing so that the blank screen takes the background; the
  // text colour follows for what is printed later.
  s.color(r.cb.colour_foreground, r.cb.colour_background);
  s.set_border(r.cb.colour_border);
  s.cls();
  s.show_cursor(false);
  s.color_fg(r.cb.colour_text);
  if (reading_message) {
    s.locate(1, 1);
    s.print(kReadingMessage);
  }
  // The loads of the start-up follow.
  flush_screen_now(r);
}

bool runs_with_negative_printer_code(const std::string& program_code) {
  return kNegativePrinterCode.count(program_code) != 0;
}

bool leaves_with_positive_printer_code(const std::string& program_code) {
  return runs_with_negative_printer_code(program_code) || program_code == "ZQLB";
}

namespace {

// Ties a work file to the program that can finish its job. The owner's code is both compared with
// the running program and shown in the message.
struct BulkJobMark {
  const char* work_file;  // its NAME.NEW in the data directory
  const char* owner;
  const char* job;
};
constexpr BulkJobMark kBulkJobMarks[] = {
    {"INRENAME", "ZQTL", "The removal of deleted items"},
    {"INCODE", "ZQTL", "A change of product code"},
    {"INYEAR", "ZQYE", "The year-end closing"},
    {"INBKET", "ZQPG", "The history purge"},
};

}  // namespace

// The rows are tried in order and the first file found ends the program, so one job is named even
// when several are unfinished.
void refuse_while_bulk_job_unfinished(Run& r) {
  for (const BulkJobMark& m : kBulkJobMarks) {
    // Skips this row alone: ZQTL passes its own two marks but is still stopped by INYEAR.
    if (r.program_code == m.owner) continue;
    if (!r.st.fs().exists(r.st.host_path(WorkFileName(r.cb, m.work_file)))) continue;
    // This runs before program_start has set up the screen, so the message needs a screen of its
    // own.
    start_screen(r, false);
    ShowMessageAndWait(r,
                       std::string(m.job) + " is unfinished. Run " + m.owner + " first.",
                       24, r.cb.colour_message);
    CloseProgramFiles(r);
    chain_to(r, "MENU");
  }
}

// The steps that can end the program come first, so neither the block nor the screen is prepared
// for a program that will not run. The start screen is last and stays up during the caller's
// loads.
void program_start(Run& r, const StartSteps& steps) {
  refuse_while_bulk_job_unfinished(r);
  if (!steps.access_code.empty()) check_access_or_restart(r, steps.access_code);
  if (steps.work_tag) set_work_tag(r);
  if (steps.negative_printer_code) make_printer_code_negative(r.cb);
  start_screen(r, steps.reading_message);
}

// ---- Wording by country ----

Country country(const ContextBlock& cb) {
  if (cb.country_code == "B") return Country::B;
  if (cb.country_code == "C") return Country::C;
  return Country::U;
}

// Returns a reference to one of its arguments. When literals are passed, the result must be used
// or copied within the same expression, because the temporary strings end with it.
const std::string& by_country(const ContextBlock& cb, const std::string& u, const std::string& c,
                              const std::string& b) {
  switch (country(cb)) {
    case Country::B: return b;
    case Country::C: return c;
    case Country::U: break;
  }
  return u;
}

std::string inventory_word(const ContextBlock& cb, bool capital) {
  if (country(cb) == Country::B) return capital ? "Stock" : "stock";
  return capital ? "Inventory" : "inventory";
}

std::string centre_word(const ContextBlock& cb) { return country(cb) == Country::C ? "centre" : "center"; }

std::string tax_word(const ContextBlock& cb) {
  switch (country(cb)) {
    case Country::B: return "VAT";
    case Country::C: return "GST";
    case Country::U: break;
  }
  return "Sales Tax";
}

// ---- Leaving ----

std::string program_file_name(const ContextBlock& cb, const std::string& code) {
  if (code == kMasterProgram) return code;
  return code + cb.program_suffix;
}

// The endings with the wait text are tested first: they also end in "." and would otherwise get it
// twice. The form with four dots needs its own test, since its last 15 characters are not the
// usual text. An empty message becomes "Please wait ..." alone.
std::string with_please_wait(const std::string& message) {
  static const std::string kWait = "Please wait ...";
  if (ends_with(message, kWait) || ends_with(message, "Please wait ....") || ends_with(message, "Please wait..."))
    return message;
  if (message.empty() || ends_with(message, " ")) return message + kWait;
  if (ends_with(message, ".")) return message + " " + kWait;
  return message + ". " + kWait;
}

void show_leaving_message(Run& r, const std::string& message) {
  Screen& s = r.scr();
  s.locate(24, 1);
  s.show_cursor(true);
  const std::string text = CenteredText(r, with_please_wait(message));
  s.print(text);
  // Closing the files and the chain follow; the next program restores the terminal first.
  flush_screen_now(r);
}

void set_return_program(Run& r) {
  const std::string& code = r.program_code;
  if (code == "ZQYE") return;
  if (code == "ZQMN") {
    r.cb.return_program = code;
  } else if (code == "ZQMD") {
    r.cb.return_program = "ZQTL" + r.cb.program_suffix;
  } else {
    r.cb.return_program = code + r.cb.program_suffix;
  }
}

void leave_to_program(Run& r, const std::string& target_code, const std::string& message,
                      const std::function<void()>& close_work_file, std::source_location loc) {
  // On this path message and close_work_file are not used, and printer_code and return_program
  // stay as they are. chain_to throws, so the steps below are not reached.
  if (r.program_code == "ZQYE") {
    CloseProgramFiles(r);
    r.scr().cls();
    r.kb().bell();
    chain_to(r, target_code, loc);
  }
  show_leaving_message(r, message);
  // The block must be in its final state before the chain, since the next program starts from it.
  if (leaves_with_positive_printer_code(r.program_code)) make_printer_code_positive(r.cb);
  set_return_program(r);
  // Calling an empty std::function would throw, hence the test. The work file goes before the
  // program's other files are closed.
  if (close_work_file) close_work_file();
  CloseProgramFiles(r);
  chain_to(r, target_code, loc);
}

// loc is passed on so that an error reports the place that asked for the chain, not this line.
void chain_to(Run& r, const std::string& target_code, std::source_location loc) {
  chain_to_file(r, program_file_name(r.cb, target_code), loc);
}

// Uses the same lookup as chain_to_file, so a menu's answer agrees with what the chain would find.
bool program_installed(Run& r, const std::string& code) {
  return !r.st.programs().find(program_file_name(r.cb, code)).empty();
}

void chain_to_file(Run& r, const std::string& file, std::source_location loc) {
  // A missing program is not retried by the handler: it ends this one with the fatal message.
  with_retry(r, [&] { return r.st.programs().find(file).empty() ? err::kChainTargetMissing : 0; }, loc);
  flush_screen_now(r);
  throw ProgramEnd{ProgramEnd::Kind::Chain, file, 0, 0};
}

void restart_master(Run& r) {
  flush_screen_now(r);
  throw ProgramEnd{ProgramEnd::Kind::RestartMaster, kMasterProgram, 0, 0};
}

}  // namespace cvx
