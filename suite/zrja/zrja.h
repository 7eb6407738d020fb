// ZRJA: a program of the suite that the printer selection names; here it only says so and goes back
// to MENU.
#pragma once

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zrja(ContextBlock& cb, Station& st);

}  // namespace cvx
