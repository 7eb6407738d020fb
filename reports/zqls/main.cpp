/*
 * Hands run_zqls to program_main and returns its result as the exit status.
 */
#include "lib/frame/host.h"
#include "reports/zqls/zqls.h"
int main() { return cvx::program_main("ZQLS", cvx::run_zqls); }
