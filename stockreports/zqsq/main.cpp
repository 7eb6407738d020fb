/*
 * Runs run_zqsq under the name ZQSQ and returns program_main's result.
 */
#include "lib/frame/host.h"
#include "stockreports/zqsq/zqsq.h"
int main() { return cvx::program_main("ZQSQ", cvx::run_zqsq); }
