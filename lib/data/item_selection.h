// What the bulk changers of prices and tax rates share when they pick items out of the product
// index: the "?" patterns of a product-line or vendor selection, and the check of an index entry's
// item pointer before anything is written by it.
#pragma once

#include <cstdint>
#include <string_view>

namespace cvx {

class Run;

// True when value, blank-padded to width, equals pattern blank-padded to width with each "?" of
// the pattern standing for the value's character in that place.
bool MatchesSelection(std::string_view pattern, std::string_view value, size_t width);

// An entry's pointer below 1 is a dead entry (false). A pointer to the header or past the records
// of the inventory file is damage: the message names the index file and the program ends.
bool LiveItemPointer(Run& r, int index_file, int inventory_file, int32_t pointer);

}  // namespace cvx
