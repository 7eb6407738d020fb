/*
 * Compares an index key with an item's own and vendor codes, each padded or cut to 12 characters
 * so that trailing blanks make no difference.
 */
#include "lib/data/alias_entries.h"

#include <string>

#include "lib/common.h"

namespace cvx {

bool ItemTakenThroughEntry(std::string_view key_code, const ItemRecord& item, bool alias_switch_on) {
  const std::string key = PadRight(std::string(key_code), 12);
  const std::string code = PadRight(item.product_code, 12);
  if (key == code) return true;
  if (!alias_switch_on) return false;
  const std::string vendor_code = PadRight(item.vendor_product_code, 12);
  const bool alias = code != vendor_code && key == vendor_code && vendor_code != std::string(12, ' ');
  // With the switch on, a key that matches neither code is still taken.
  return !alias;
}

}  // namespace cvx
