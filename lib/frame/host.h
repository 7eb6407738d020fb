// The program host: starts a program with the context block handed to it, catches the way it ends
// (ProgramEnd) and carries that out: the next program with the block, the master program without
// it, the fatal message, or the end of the session.
#pragma once

#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"
#include "platform/station.h"

namespace cvx {

struct RunResult {
  ProgramEnd::Kind kind = ProgramEnd::Kind::Quit;
  std::string program;  // the code of the program that ran
  std::string target;   // Chain: the file name to start (code + suffix); RestartMaster: CORVANEX
  int error_code = 0;   // Fatal
  int line = 0;
  ContextBlock block;   // the block as the program left it (for a chain: as handed on)
};

// Runs one program in this process on the block and returns how it ended. A program that returns
// without a ProgramEnd counts as Quit.
RunResult run_program(Station& st, ContextBlock& cb, const std::string& code, ProgramFn fn);
// The same for a registered program (null fn when the code is not registered: Fatal with
// err::kChainTargetMissing).
RunResult run_program(Station& st, ContextBlock& cb, const std::string& code);

// Starts a program as its executable does: the station's hand-off file is read and deleted. The
// master program takes none (a stale one is deleted); every other program without a usable one
// shows why and ends with RestartMaster. The caller hands the block on.
RunResult start_program(Station& st, const std::string& code, ProgramFn fn);

// Follows a chain through the registered programs in this process, handing the block over through
// the station's hand-off file as the executables do: the first program gets cb (CORVANEX none),
// each chain starts the program named, a restart starts CORVANEX. Stops after max_programs runs, at
// a Quit or Fatal ending, or at a program that is not registered. One result per program run.
std::vector<RunResult> run_chain(Station& st, const ContextBlock& cb, const std::string& first_code,
                                 int max_programs);

// The program code that a chain's file name names: the suffix taken off, in capitals.
std::string code_of_program_file(const std::string& file_name, const std::string& suffix);

// The thin main of every program's executable.
int program_main(const char* code, ProgramFn run);

}  // namespace cvx
