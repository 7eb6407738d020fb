/*
 * Runs the variance report as a program of its own.
 */
#include "lib/frame/host.h"
#include "stockreports/zqvr/zqvr.h"
int main() { return cvx::program_main("ZQVR", cvx::run_zqvr); }
