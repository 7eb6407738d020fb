/*
 * Runs run_zqmn under the program name ZQMN; program_main's result is the exit status.
 */
#include "lib/frame/host.h"
#include "reports/zqmn/zqmn.h"
int main() { return cvx::program_main("ZQMN", cvx::run_zqmn); }
