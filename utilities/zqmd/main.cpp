/*
 * Runs ZQMD as a standalone program, with program_main as its host.
 */
#include "utilities/zqmd/zqmd.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQMD", cvx::run_zqmd); }
