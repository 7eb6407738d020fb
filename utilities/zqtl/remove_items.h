// The removal of deleted items: INDEX, INVENTOR, the three yearly INSALE files and BMMASTER
// rebuilt through work copies with only what live index entries reach, renumbered and relinked;
// and the marking of every item of one division as deleted, followed by that removal.
#pragma once

#include <cstdint>

namespace cvx {

class Run;

namespace zqtl {

// Entry 1: the explanation, the question, the rebuild, the beep.
void RemoveDeletedItems(Run& r);
// Entry 8: a division chosen and confirmed, its items and their index entries marked deleted,
// then entry 1.
void RemoveDivisionProducts(Run& r);

struct RebuildCounts {
  int32_t entries = 0;       // new index entries
  int32_t items = 0;         // items kept
  int32_t sales[3] = {0, 0, 0};
  int32_t lines = 0;         // bill-of-material lines kept
};

// The rebuild on its own (the program's files are closed first): every file held exclusively
// from before it is read until its work copy has taken its place; the overflow merged first.
// False when the sales-year codes cannot name the files (a message was shown, nothing changed).
bool RebuildWithoutDeletedItems(Run& r, RebuildCounts* counts = nullptr);

// A rebuild stopped while it put its complete work copies in place leaves their list behind:
// this puts the rest in place and drops the list. True when there was one.
bool FinishInterruptedRemoval(Run& r);

}  // namespace zqtl
}  // namespace cvx
