// ZQTL, the utilities program: the "Inventory Utilities Menu" and its maintenance jobs, one per
// entry, coming back to the menu after each, until the user leaves or an entry starts ZQMD or ZQTR.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqtl(ContextBlock& cb, Station& st);

namespace zqtl {

// "VAT" for country "B", "GST" for "C", else "sales tax".
std::string TaxWord(const ContextBlock& cb);
// The year code of INSALE for sales year y (1, 2, 3): the first two characters of its label.
std::string SalesYearCode(const ContextBlock& cb, int y);

// Entry 2: whether stock ships from a central warehouse, and from which division.
void SetUpCentralWarehouse(Run& r);
// Entry 3: the price multiplier, vendor's product code and bar-coding switches of INVENTOR.
void SetFeatureSwitches(Run& r);

}  // namespace zqtl
}  // namespace cvx
