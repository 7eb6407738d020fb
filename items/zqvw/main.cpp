/*
 * Runs run_zqvw through program_main and returns its result as exit code.
 */
#include "items/zqvw/zqvw.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQVW", cvx::run_zqvw); }
