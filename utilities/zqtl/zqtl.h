// ZQTL, the utilities program: the "Inventory Utilities Menu" and its maintenance jobs, one per
// entry, coming back to the menu after each, until the user leaves or an entry starts ZQMD or ZQTR.
#pragma once

#include <string>
#include <vector>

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

// Text at a row and column in the colours in force; a text repeated n times.
void PutText(Run& r, int row, int col, const std::string& text);
std::string Repeat(const std::string& s, int n);

// A division of the list typed at (row, column) with its name shown at (rest_row, rest_column),
// starting from division: asked again until a division of the list is entered, whatever key left
// the field. False when key_exit left it.
bool EnterListedDivision(Run& r, const std::vector<std::string>& divisions, int row, int column, int rest_row,
                         int rest_column, std::string& division);

// Entry 2: whether stock ships from a central warehouse, and from which division.
void SetUpCentralWarehouse(Run& r);
// Entry 3: the price multiplier, vendor's product code and bar-coding switches of INVENTOR.
void SetFeatureSwitches(Run& r);

}  // namespace zqtl
}  // namespace cvx
