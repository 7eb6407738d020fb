#include "lib/screen/shell_escape.h"

#include <memory>
#include <string>

#include "lib/printing/print_job.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

namespace {

// Only the station's own command file is ever run; its name is fixed.
bool command_file_present(Station& st, const std::string& path) {
  std::unique_ptr<File> f;
  if (st.fs().open(path, Share::Shared, false, &f) != FsStatus::Ok || !f) return false;
  uint64_t size = 0;
  return f->size(&size) == FsStatus::Ok && size > 0;
}

const char* const kHelp[] = {
    "This function automatically executes a batch file 'CVXSHELL.BAT' if you have",
    "created one in this directory. An example of calling up another program:",
    "",
    "     CD \\OTHERSYS",
    "     OTHERSYS",
    "     CD \\CVX",
    "",
    "Enter 'EXIT' when you are ready to return to the CORVANEX accounting system.",
};

}  // namespace

void ShellToDos(Run& r) {
  Screen& s = r.scr();
  const int row = s.cursor_row(), col = s.cursor_col();
  const int fg = s.fg(), bg = s.bg(), border = s.border();
  std::string saved;
  SaveScreenArea(r, 1, 1, 25, 80, saved);

  const std::string batch = r.st.dir() + "/CVXSHELL.BAT";
  const bool run_batch = command_file_present(r.st, batch);

  s.color(7, 0);
  s.set_border(0);
  s.cls();
  s.show_cursor(true);
  for (const char* line : kHelp) {
    s.print(line);
    s.newline();
  }

  s.suspend();
  if (run_batch)
    r.st.shell().run_file(batch);
  else
    r.st.shell().interactive();
  s.resume();

  RestoreScreenArea(r, 1, 1, saved);
  // The colours in force before, which inside a field are not always colour_text.
  s.color(fg, bg);
  s.set_border(border);
  s.locate(row, col);
  s.show_cursor(true);
}

void CloseProgramFiles(Run& r) {
  // A spooled job still collected for its port is handed over here, while the handler can still ask.
  ClosePrintFile(r);
  r.files().close_all(r.cb.close_mode == "N");
}

}  // namespace cvx
