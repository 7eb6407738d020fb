/*
 * Runs run_zqre under the program name ZQRE; program_main's result is the exit status.
 */
#include "lib/frame/host.h"
#include "reports/zqre/zqre.h"
int main() { return cvx::program_main("ZQRE", cvx::run_zqre); }
