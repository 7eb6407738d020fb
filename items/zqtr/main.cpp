/*
 * Hands run_zqtr to program_main as the body of program ZQTR.
 */
#include "items/zqtr/zqtr.h"
#include "lib/frame/host.h"
int main() { return cvx::program_main("ZQTR", cvx::run_zqtr); }
