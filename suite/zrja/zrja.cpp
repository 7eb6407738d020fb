/*
 * Shows one message, waits for the user and chains back to MENU, whatever return_program holds.
 */
#include "suite/zrja/zrja.h"

#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"

namespace cvx {

CVX_PROGRAM("ZRJA", run_zrja);

void run_zrja(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZRJA");
  start_screen(r, false);
  ShowMessageAndWait(r, "This program is not part of the inventory module.", 12, cb.colour_message);
  show_leaving_message(r, "Returning to the menu");
  chain_to(r, "MENU");
}

}  // namespace cvx
