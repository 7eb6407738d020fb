/*
 * Hands run_zqsn to the shared program_main under the name ZQSN.
 */
#include "lib/frame/host.h"
#include "transactions/zqsn/zqsn.h"
int main() { return cvx::program_main("ZQSN", cvx::run_zqsn); }
