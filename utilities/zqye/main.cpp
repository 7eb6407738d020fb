/*
 * Runs run_zqye as program ZQYE and returns program_main's result as exit status.
 */
#include "lib/frame/host.h"
#include "utilities/zqye/zqye.h"

int main() { return cvx::program_main("ZQYE", cvx::run_zqye); }
