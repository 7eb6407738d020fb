/*
 * Hands run_zqpa to program_main, whose result is the exit code.
 */
#include "items/zqpa/zqpa.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQPA", cvx::run_zqpa); }
