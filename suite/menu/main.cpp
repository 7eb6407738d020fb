/*
 * Starts MENU as a program of its own through the shared host.
 */
#include "lib/frame/host.h"
#include "suite/menu/menu.h"
int main() { return cvx::program_main("MENU", cvx::run_menu); }
