// ZQSN, serial inventory entry: the serial-number register of an item kept by hand, each new
// number a receipt into the item's layers with its history record. Started by MENU, returning there.
#pragma once

#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqsn(ContextBlock& cb, Station& st);

namespace zqsn {

// The help text of entry i of a help table: its last character is a marker, "+" going on with the
// next entry (without its marker).
std::string HelpTextAt(const std::vector<std::string>& table, size_t i);
// The column a help line of this length starts at: (79 - length) / 2 + 1, halves to the even.
int HelpColumn(size_t length);
// Shows a help text centred on row 24, or split at "|" over rows 23 and 24 from the column of the
// longer part; false for an empty text (no rows used).
bool ShowHelpText(Run& r, const std::string& text);

}  // namespace zqsn
}  // namespace cvx
