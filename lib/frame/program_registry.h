// The programs linked into this binary, by program code, so that a chain can be followed inside one
// process (the tests, the tools). Each program's .cpp registers itself:
//   CVX_PROGRAM("ZQMT", run_zqmt);
#pragma once

#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

using ProgramFn = void (*)(ContextBlock&, Station&);

struct ProgramRegistrar {
  ProgramRegistrar(const char* code, ProgramFn fn);
};

// The program of that code (without regard to case), or null.
ProgramFn find_registered_program(const std::string& code);
// Codes of every registered program, in capitals, sorted.
std::vector<std::string> registered_programs();

}  // namespace cvx

#define CVX_PROGRAM_JOIN2(a, b) a##b
#define CVX_PROGRAM_JOIN(a, b) CVX_PROGRAM_JOIN2(a, b)
#define CVX_PROGRAM(code, fn) \
  static const ::cvx::ProgramRegistrar CVX_PROGRAM_JOIN(cvx_program_registrar_, __LINE__)(code, fn)
