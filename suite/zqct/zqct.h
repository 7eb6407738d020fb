// ZQCT, the suite's stocktaking menu: starts the variance report and the count worksheet and goes
// back to MENU.
#pragma once

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zqct(ContextBlock& cb, Station& st);

}  // namespace cvx
