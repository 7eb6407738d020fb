/*
 * Starts CORVANEX as a program of its own through the shared host.
 */
#include "lib/frame/host.h"
#include "suite/corvanex/corvanex.h"
int main() { return cvx::program_main("CORVANEX", cvx::run_corvanex); }
