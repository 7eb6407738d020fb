/*
 * Runs run_zrja as a program of its own, under ZRJA.
 */
#include "lib/frame/host.h"
#include "suite/zrja/zrja.h"
int main() { return cvx::program_main("ZRJA", cvx::run_zrja); }
