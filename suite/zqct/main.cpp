/*
 * Runs run_zqct as a program of its own, under ZQCT.
 */
#include "lib/frame/host.h"
#include "suite/zqct/zqct.h"
int main() { return cvx::program_main("ZQCT", cvx::run_zqct); }
