// ZQPG, the history purge: the item history records posted before a cut-off date are removed, the
// rest kept in their order in a copy INBKET.NEW, every item, customer and vendor chain relinked in
// the copy, and INBKET replaced by it.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqpg(ContextBlock& cb, Station& st);

namespace zqpg {

constexpr int kHistoryFile = 2;
constexpr int kCopyFile = 3;
constexpr int kIndexFile = 4;
constexpr int kInventoryFile = 5;
constexpr int kCustomerIndexFile = 6;
constexpr int kCustomerOverflowFile = 7;
constexpr int kCustomerFile = 8;
constexpr int kVendorIndexFile = 9;
constexpr int kVendorFile = 10;
constexpr int kOverflowFile = 11;

// Records per block read or write.
inline int32_t purge_block = 4096;

// The last day of the month before the accounting date's month, "yymmdd". January of year 00 gives
// 000101: the year before has no two-digit form, and no date of year 00 lies before it.
std::string DefaultCutOff(const std::string& accounting_date);

// The purge after "Y": the copy of the records kept (posted on or after the cut-off, type 9 never),
// flushed whole, then the relink and the replacement of INBKET.
void PurgeHistory(Run& r, const std::string& cut_off);

// True when a purge stopped after its copy was complete: INBKET.NEW is whole and named in its
// header. An incomplete copy is removed (INBKET is as it was) and gives false.
bool PurgePending(Run& r);
// Resets and relinks every chain from the complete copy again, then replaces INBKET by it.
void FinishStoppedPurge(Run& r);

}  // namespace zqpg
}  // namespace cvx
