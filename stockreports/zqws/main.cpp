/*
 * Stand-alone entry point that runs the worksheet under the name ZQWS.
 */
#include "lib/frame/host.h"
#include "stockreports/zqws/zqws.h"
int main() { return cvx::program_main("ZQWS", cvx::run_zqws); }
