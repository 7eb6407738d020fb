// Bulk jobs: what every job that rebuilds, deletes or renames a shared data file keeps to. The file
// is held exclusively from before the job reads it until its work copy has replaced it; the index
// is read whole (the overflow merged first); a code from the data names a file only when sound.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cvx {

class Run;
struct ProductIndex;

// Opens the data file base_name (as "INBKET") under number n exclusively: while another station
// has it open the error handler waits and asks, and no station opens it until the job closes it or
// its work copy replaces it (FileTable::replace_with_work_copy with DataFileName of the same name).
void OpenForBulkJob(Run& r, int n, const std::string& base_name, size_t len, int count_bytes = 2);

// Deletes the data file held under number n (opened by OpenForBulkJob) while it is still held, so
// that no station opens the old file in between: the next open anywhere makes a new, empty one.
// Then closes n.
void DeleteHeldFile(Run& r, int n);

// Opens the work copy base_name.NEW under number n exclusively and empty: a copy left by a job that
// was stopped is cut, since only a complete copy is ever put in the data file's place.
void OpenBulkWorkCopy(Run& r, int n, const std::string& base_name, size_t len, int count_bytes = 2);

// A program's private work file, program_code + the context block's work tag + ".NEW", opened
// under number n exclusively. Two stations that started in the same minute and second would share
// one name and empty it under each other: while the name is held elsewhere the tag moves on, and
// the block keeps the tag taken. Returns the system name.
std::string OpenTaggedWorkFile(Run& r, int n, const std::string& program_code, size_t len);

// The jobs read INDEX alone: when INOVER holds entries they are merged in first (the shuffle).
// Returns whether a shuffle ran.
bool MergeOverflowFirst(Run& r, ProductIndex& px);

// Opens INDEX and INOVER under px's numbers exclusively, for a job that replaces INDEX. A shuffle
// that a stop cut short is finished first: its work copy, applied later, would undo the job's index.
void HoldProductIndex(Run& r, ProductIndex& px);

// A year or division code that goes into a file name must be two letters or digits. Otherwise the
// job shows which code it refuses on row 24, waits for a key and gets false: call it before the job
// changes anything.
bool FileNameCodesUsable(Run& r, const std::vector<std::string>& codes);

}  // namespace cvx
