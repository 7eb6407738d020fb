// CORVANEX, the suite's master program: builds a fresh context block from the station's settings
// and starts the menu.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

// Accounting date when the station names none: inside the demo data's fiscal years.
inline constexpr const char* kDefaultAccountingDate = "950615";

// The block as the settings describe it. A user level that is not one digit 1 to 9 is left empty.
ContextBlock block_from_settings(const Settings& s);

void run_corvanex(ContextBlock& cb, Station& st);

}  // namespace cvx
