#include "lib/frame/host.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "lib/base/errors.h"
#include "lib/frame/frame.h"
#include "lib/frame/handoff.h"
#include "lib/base/messages.h"
#include "platform/real_station.h"

namespace cvx {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool is_master(const std::string& code) { return upper(code) == kMasterProgram; }

// Without a usable block the program cannot know its user, colours or data: it says why and the
// master program builds a fresh block.
RunResult refuse_without_block(Station& st, const std::string& code, HandoffStatus why) {
  ContextBlock cb;
  RunResult res;
  res.program = code;
  try {
    Run r(cb, st, code);
    start_screen(r, false);
    r.kb().bell();
    ShowMessageAndWait(r, handoff_problem_text(why), 12, cb.colour_message);
    show_leaving_message(r, "Restarting the master program");
    restart_master(r);
  } catch (const ProgramEnd& e) {
    res.kind = e.kind;
    res.target = e.target;
    res.error_code = e.error_code;
    res.line = e.line;
  }
  if (res.kind == ProgramEnd::Kind::RestartMaster) res.target = kMasterProgram;
  res.block = cb;
  return res;
}

}  // namespace

std::string code_of_program_file(const std::string& file_name, const std::string& suffix) {
  std::string f = upper(file_name);
  if (f == kMasterProgram) return f;
  const std::string s = upper(suffix);
  if (!s.empty() && f.size() > s.size() && f.compare(f.size() - s.size(), s.size(), s) == 0)
    f.resize(f.size() - s.size());
  return f;
}

RunResult run_program(Station& st, ContextBlock& cb, const std::string& code, ProgramFn fn) {
  RunResult res;
  res.program = upper(code);
  try {
    fn(cb, st);
    res.kind = ProgramEnd::Kind::Quit;
  } catch (const ProgramEnd& e) {
    res.kind = e.kind;
    res.target = e.target;
    res.error_code = e.error_code;
    res.line = e.line;
  }
  // However the program ended, its last screen reaches the terminal before the next one starts.
  st.screen().flush();
  // The error handler's restart names no program: it is always the master program.
  if (res.kind == ProgramEnd::Kind::RestartMaster) res.target = kMasterProgram;
  res.block = cb;
  return res;
}

RunResult run_program(Station& st, ContextBlock& cb, const std::string& code) {
  if (ProgramFn fn = find_registered_program(code)) return run_program(st, cb, code, fn);
  RunResult res;
  res.kind = ProgramEnd::Kind::Fatal;
  res.program = upper(code);
  res.error_code = err::kChainTargetMissing;
  res.block = cb;
  return res;
}

RunResult start_program(Station& st, const std::string& code, ProgramFn fn) {
  ContextBlock cb;
  if (is_master(code)) {
    // A block left behind by a program that could not be started must not reach a later one.
    if (st.fs().exists(st.handoff_path())) st.fs().remove(st.handoff_path());
    return run_program(st, cb, code, fn);
  }
  HandoffStatus s = take_handoff_file(st.fs(), st.handoff_path(), &cb);
  if (s != HandoffStatus::Ok) return refuse_without_block(st, code, s);
  return run_program(st, cb, code, fn);
}

std::vector<RunResult> run_chain(Station& st, const ContextBlock& cb, const std::string& first_code,
                                 int max_programs) {
  std::vector<RunResult> results;
  std::string code = upper(first_code);
  if (!is_master(code)) write_handoff_file(st.fs(), st.handoff_path(), cb);
  while (static_cast<int>(results.size()) < max_programs) {
    ProgramFn fn = find_registered_program(code);
    if (!fn) break;
    results.push_back(start_program(st, code, fn));
    const RunResult& last = results.back();
    if (last.kind == ProgramEnd::Kind::Chain) {
      if (write_handoff_file(st.fs(), st.handoff_path(), last.block) != FsStatus::Ok) break;
      code = code_of_program_file(last.target, last.block.program_suffix);
    } else if (last.kind == ProgramEnd::Kind::RestartMaster) {
      code = kMasterProgram;
    } else {
      break;
    }
  }
  return results;
}

// ---- The executable's side ----

namespace {

// Starts the program file in place of this process; returns only when that fails.
void exec_program(const std::string& path) {
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  ::execv(path.c_str(), argv);
}

int fail_after_restore(const std::string& text) {
  restore_terminal();
  std::fprintf(stderr, "\r\n%s\r\n", text.c_str());
  return 1;
}

}  // namespace

int program_main(const char* code, ProgramFn run) {
  std::string error;
  std::unique_ptr<Station> st = make_terminal_station(&error);
  if (!st) {
    std::fprintf(stderr, "%s: %s\n", code, error.c_str());
    return 2;
  }

  RunResult res;
  try {
    res = start_program(*st, code, run);
  } catch (const std::exception& e) {
    return fail_after_restore(std::string(code) + ": unexpected failure: " + e.what());
  }

  switch (res.kind) {
    case ProgramEnd::Kind::Chain:
    case ProgramEnd::Kind::RestartMaster: {
      const bool chain = res.kind == ProgramEnd::Kind::Chain;
      const std::string path = st->programs().find(res.target);
      const std::string handoff = st->handoff_path();
      if (path.empty())
        return fail_after_restore(std::string(code) + ": the program " + res.target + " is not installed.");
      if (chain) {
        FsStatus s = write_handoff_file(st->fs(), handoff, res.block);
        if (s != FsStatus::Ok)
          return fail_after_restore(std::string(code) + ": the settings for " + res.target +
                                    " could not be written (" + to_string(s) + ").");
      } else if (st->fs().exists(handoff)) {
        st->fs().remove(handoff);
      }
      st.reset();  // closes every file, so that no lock or descriptor passes to the next program
      restore_terminal();
      exec_program(path);
      const int e = errno;
      if (chain) ::unlink(handoff.c_str());
      std::fprintf(stderr, "\r\n%s: the program %s could not be started: %s\r\n", code, res.target.c_str(),
                   std::strerror(e));
      return 1;
    }
    case ProgramEnd::Kind::Fatal: {
      // The error handler printed the message at the cursor; it has to outlive the program's screen.
      std::string text = st->screen().row_text(st->screen().cursor_row());
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.empty()) text = "Error code " + std::to_string(res.error_code) + " occured at line " +
                                std::to_string(res.line) + ".";
      st.reset();
      return fail_after_restore(std::string(code) + ": " + text);
    }
    case ProgramEnd::Kind::Quit:
      st.reset();
      restore_terminal();
      return 0;
  }
  return 0;
}

}  // namespace cvx
