// ZQMD, multi-division creation: every live item of one division that another division lacks is
// copied into it (quantities, counts and links cleared), its keys collected in the work overflow
// INVOVER and merged into the product index. Started from the utilities and back to them.
#pragma once

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqmd(ContextBlock& cb, Station& st);

namespace zqmd {

// File numbers.
constexpr int kWorkFile = 1;  // INDEX's work copy
constexpr int kSysparamFile = 2;
constexpr int kIndexFile = 2;
constexpr int kCopyOverflowFile = 3;  // INVOVER
constexpr int kInventoryFile = 4;
constexpr int kOverflowFile = 5;  // INOVER, item maintenance's overflow

// The copy of the items of `from` that `to` lacks, under the locks of the index files and
// INVENTOR; returns the number of items copied.
int CopyDivision(Run& r, const std::string& from, const std::string& to);
// INVOVER merged into INDEX (replaced whole) and deleted afterwards; nothing when it is empty or
// missing. Keys that a merge cut short after the replacement had put in INDEX are not put in again.
void MergeCopyOverflow(Run& r);

}  // namespace zqmd
}  // namespace cvx
