#include <cstdio>
#include <string>

#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"

namespace cvx {

namespace {

constexpr double kDaySeconds = 86400.0;

// A number right-justified in a field of width characters, as the texts' "#####" fields show it;
// a wider number is shown whole.
std::string number_field(int n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// The three texts are the same for every country code.
std::string wait_question(const std::string& program, int line) {
  return "File is in use in program " + program + " line " + number_field(line, 5) + ". Do you wish to wait? ";
}

std::string fatal_text(int code, int line) {
  return "Error code " + number_field(code, 4) + " occured at line " + number_field(line, 5) + ".";
}

void blank_row_25(Screen& s) {
  s.locate(25, 1);
  s.print(std::string(79, ' '));
}

void file_in_use(Run& r, int line) {
  Clock& clock = r.st.clock();
  // What the screen said before the work ("Please wait ...") is on the terminal while it waits.
  if (r.wait_start == 0) {
    flush_screen_now(r);
    r.wait_start = clock.seconds_since_midnight();
  } else {
    flush_screen_throttled(r);
  }
  if (r.cb.file_wait_seconds == 0) r.cb.file_wait_seconds = 20;
  double elapsed = clock.seconds_since_midnight() - r.wait_start;
  if (elapsed < 0) elapsed += kDaySeconds;  // the wait ran past midnight
  if (elapsed < r.cb.file_wait_seconds) {
    // A short pause keeps a waiting station from burning a processor and flooding the shared
    // drive with lock requests.
    clock.pause_ms(1);
    return;
  }
  r.wait_start = 0;
  // After a hang-up in a held step no one can answer: "Y", wait again, until the step is done.
  if (HeldStep::hung_up()) return;
  Screen& s = r.scr();
  r.kb().bell();
  blank_row_25(s);
  s.locate(25, 6);
  s.show_cursor(true);
  s.print(wait_question(r.program_code, line));
  std::string k;
  for (;;) {
    k = r.kb().read_key();
    if (HeldStep::hung_up()) k = "Y";  // it hung up while the question waited
    if (k == "Y" || k == "y" || k == "N" || k == "n") break;
  }
  s.show_cursor(false);
  blank_row_25(s);
  // The answer is seen taken before the next wait, or before the master program starts.
  flush_screen_now(r);
  if (k == "N" || k == "n") throw ProgramEnd{ProgramEnd::Kind::RestartMaster, "", 0, line};
}

}  // namespace

void CommonErrorHandler(Run& r, int error_code, int line) {
  switch (error_code) {
    case err::kDeviceFault:
      flush_screen_throttled(r);
      r.st.clock().pause_ms(1);
      return;
    case err::kPermissionDenied:
    case err::kPathFileAccess:
      file_in_use(r, line);
      return;
    case err::kOutOfPaper:
      blank_row_25(r.scr());
      ShowMessageAndWait(r, "Printer is not ready. ", 25, 0);
      flush_screen_now(r);
      return;
    default: {
      Screen& s = r.scr();
      s.newline();
      s.print(fatal_text(error_code, line));
      flush_screen_now(r);
      throw ProgramEnd{ProgramEnd::Kind::Fatal, "", error_code, line};
    }
  }
}

}  // namespace cvx
