/*
 * Runs run_zqmt through program_main, whose return value becomes the exit status.
 */
#include "items/zqmt/zqmt.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQMT", cvx::run_zqmt); }
