/*
 * Runs run_zqtx under the program name ZQTX through program_main.
 */
#include "lib/frame/host.h"
#include "transactions/zqtx/zqtx.h"
int main() { return cvx::program_main("ZQTX", cvx::run_zqtx); }
