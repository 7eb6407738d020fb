// ZQTR, default tax rates: replaces the default sales-tax rate of the items of one division,
// product-line selection, code range, vendor and old rate in one pass; started by the utilities
// program and returning to it.
#pragma once

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zqtr(ContextBlock& cb, Station& st);

namespace zqtr {

// File numbers.
constexpr int kInventoryFile = 1;
constexpr int kIndexFile = 2;
constexpr int kSysparamFile = 3;
constexpr int kProductLineFile = 4;
constexpr int kVendorIndexFile = 5;
constexpr int kVendorFile = 6;
constexpr int kOverflowFile = 7;  // only to finish a shuffle of the index cut short

}  // namespace zqtr
}  // namespace cvx
