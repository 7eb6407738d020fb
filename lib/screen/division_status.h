// The status of one product in every division that holds it: a pop-up window over the caller's
// screen with one line per division (in stock, committed, back order, available, on order) and
// running totals, eight lines a page. Reads INDEX and INVENTOR without locks; writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvx {

class Run;

// Divisions the window can list: as many as the division table holds.
inline constexpr int kDivisionStatusCapacity = 34;
inline constexpr int kDivisionStatusLinesPerPage = 8;

// The INVENTOR records, in index order, of the divisions that hold product_code: entries of the
// sorted INDEX (its count as record 1 holds it now) whose code is the key, whose pointer is live,
// whose division is not the one collected last, and whose item carries that product code (another
// item's vendor-code alias of the same code is not this product). At most the capacity.
std::vector<int16_t> CollectDivisionRecords(Run& r, int index_file, int item_file, const std::string& product_code);

// Shows the window for the item at item_record (INVENTOR number item_file, INDEX number
// index_file, both open) and waits for a key after each page; Esc closes it at once. item_record
// is left at the last record read.
void ShowDivisionStatus(Run& r, int16_t& item_record, int index_file, int item_file);

}  // namespace cvx
