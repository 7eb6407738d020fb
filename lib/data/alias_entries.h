// Which product-index entries a report that walks the whole index takes an item through, so that an
// item with a vendor-code alias is listed once.
#pragma once

#include <string_view>

#include "formats/inventor.h"

namespace cvx {

// The entry's key code is the item's own code: taken. Otherwise, with the alias switch on, the
// entry is passed over when it is the item's alias (its key is the item's vendor product code,
// which is not blank and not the code itself); with the switch off any entry under another key is
// one left behind by an alias, and passed over.
bool ItemTakenThroughEntry(std::string_view key_code, const ItemRecord& item, bool alias_switch_on);

}  // namespace cvx
