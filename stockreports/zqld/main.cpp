/*
 * Runs run_zqld through program_main, whose result becomes the exit status.
 */
#include "lib/frame/host.h"
#include "stockreports/zqld/zqld.h"
int main() { return cvx::program_main("ZQLD", cvx::run_zqld); }
