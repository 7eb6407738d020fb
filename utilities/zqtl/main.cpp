/*
 * Hands the program name and run_zqtl to the shared program_main and returns its result.
 */
#include "utilities/zqtl/zqtl.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQTL", cvx::run_zqtl); }
