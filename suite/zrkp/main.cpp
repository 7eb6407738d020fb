/*
 * Runs run_zrkp as a program of its own, under ZRKP.
 */
#include "lib/frame/host.h"
#include "suite/zrkp/zrkp.h"
int main() { return cvx::program_main("ZRKP", cvx::run_zrkp); }
