// ZRKP, the general ledger's special-accounts set-up as this suite needs it: the user names the
// inventory control account and marks the special accounts as set up in GLSPACCT.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

// Record 13 gets "@" and the account, record 1 a count of at least 1; the other bytes stay.
void mark_special_accounts_set_up(Run& r, const std::string& account);

void run_zrkp(ContextBlock& cb, Station& st);

}  // namespace cvx
