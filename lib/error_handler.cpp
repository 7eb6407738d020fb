#include "lib/errors.h"
#include "lib/run.h"

namespace cvx {

// Placeholder until the error handler lands: every failure is fatal.
void CommonErrorHandler(Run&, int error_code, int line) {
  throw ProgramEnd{ProgramEnd::Kind::Fatal, "", error_code, line};
}

}  // namespace cvx
