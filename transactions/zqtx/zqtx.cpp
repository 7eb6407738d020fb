#include "transactions/zqtx/zqtx.h"

#include "lib/frame.h"
#include "lib/program_registry.h"
#include "lib/run.h"

namespace cvx {

CVX_PROGRAM("ZQTX", run_zqtx);

void run_zqtx(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQTX");
  check_access_or_restart(r, "ZQTX");
  leave_to_program(r, "MENU", "Returning to inventory management menu. ");
}

}  // namespace cvx
