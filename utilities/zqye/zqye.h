// ZQYE, the year-end closing: every item's three sales-figure pointers move one year down and its
// reserved count is cleared, then the yearly sales-figure files roll (the last year's dropped, the
// current and next years' renamed down a year) and the sort journal inSORSJN is emptied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/sysparam.h"
#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqye(ContextBlock& cb, Station& st);

namespace zqye {

constexpr int kInventoryFile = 1;
constexpr int kIndexFile = 2;
constexpr int kParameterFile = 3;
constexpr int kSortJournalFile = 3;
constexpr int kOverflowFile = 4;
constexpr int kSalesFileFirst = 6;  // 6 last, 7 current, 8 next year
constexpr int kJournalFile = 9;

// The work file that carries a year end across a stop: INYEAR.NEW in the data directory.
inline constexpr char kJournalName[] = "INYEAR";

struct YearParameters {
  bool found = false;     // SYSPARAM held records, or the fallback file was there
  bool fallback = false;  // read from pomsystm.rnd
  std::array<FiscalYearRecord, 3> years;
};
// SYSPARAM; when it is empty, "pomsystm.rnd" of the data directory (never created here).
YearParameters ReadYearParameters(Run& r);

// The codes c1, c2, c3 of the last, current and next year, or the refusal when one of them cannot
// be rolled: a year not set up, a code that cannot name a file, two years with one code.
struct YearCodes {
  std::array<std::string, 3> code;
  std::string refusal;  // empty: usable
};
YearCodes YearCodesOf(const YearParameters& p);

// One item the roll changes: its record and the four fields as they were before the roll.
struct PlannedItem {
  int32_t record = 0;
  int16_t year1 = 0, year2 = 0, year3 = 0, reserved = 0;
};

// Records per block read or write of INVENTOR and INDEX.
inline int32_t roll_block = 4096;

// The closing after the answer "Y": the overflow merged, the sales-figure files held exclusively,
// INDEX and INVENTOR locked, the items rolled once each and the files rolled, each step named in
// the journal first so that a stop at any write is finished by FinishStoppedYearEnd.
void CloseYear(Run& r, const YearCodes& codes);

// A journal that a stop left behind: true when one is there that names work still to do.
bool YearEndPending(Run& r);
// Finishes the year end the journal names, from the step it reached: items not yet rolled are
// rolled, the files not yet renamed renamed, inSORSJN emptied.
void FinishStoppedYearEnd(Run& r);

}  // namespace zqye
}  // namespace cvx
