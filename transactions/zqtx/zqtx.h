// ZQTX, stock transaction entry: the movement-type window, the lines of one transaction and their
// posting to the item records, the sales figures and the item history.
#pragma once

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zqtx(ContextBlock& cb, Station& st);

}  // namespace cvx
