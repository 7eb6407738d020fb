/*
 * Runs run_zqrv as a program of its own, under ZQRV.
 */
#include "lib/frame/host.h"
#include "suite/zqrv/zqrv.h"
int main() { return cvx::program_main("ZQRV", cvx::run_zqrv); }
