/*
 * Runs run_zqpg under the name ZQPG and returns program_main's result.
 */
#include "lib/frame/host.h"
#include "utilities/zqpg/zqpg.h"

int main() { return cvx::program_main("ZQPG", cvx::run_zqpg); }
