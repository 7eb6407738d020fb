/*
 * Runs run_zqlb as a program of its own, named ZQLB.
 */
#include "lib/frame/host.h"
#include "reports/zqlb/zqlb.h"
int main() { return cvx::program_main("ZQLB", cvx::run_zqlb); }
