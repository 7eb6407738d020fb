/*
 * Runs the stock overview report as its own program through program_main.
 */
#include "lib/frame/host.h"
#include "stockreports/zqov/zqov.h"
int main() { return cvx::program_main("ZQOV", cvx::run_zqov); }
