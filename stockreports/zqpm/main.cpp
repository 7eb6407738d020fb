/*
 * Runs ZQPM as a program of its own through the shared frame.
 */
#include "lib/frame/host.h"
#include "stockreports/zqpm/zqpm.h"
int main() { return cvx::program_main("ZQPM", cvx::run_zqpm); }
