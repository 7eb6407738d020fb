// Heap sorts in place by a key of fixed character positions: a list in memory, and the records of
// an open record file on the disk with no more memory than two records (a small private file:
// in memory). Equal keys come out in the one order that these exact steps give.
#pragma once

#include <span>
#include <string>

namespace cvx {

class Run;

// Sorts array[1..count] ascending on characters key_start .. key_start + key_length - 1 of each
// element (a shorter element's key is what it has). array[0] is not touched, so a table kept from
// index 1 (the division table) is passed as it is. A count beyond the array is cut to it.
void SortArrayByKey(int key_start, int key_length, int count, std::span<std::string> array);

// Sorts records 1..count of the open file number ascending by the same rule, exchanging whole
// records through the record-file layer; every comparison reads both records again. record_length
// is the file's record length. Record i of the sort is the file's record first_record + i - 1, so
// that a file with a header in record 1 is sorted from record 2. Records after the range stay as
// they are. File errors go to the common error handler. A private work file (opened exclusively)
// of at most 4 MB is read in one block, sorted in memory by the same steps and written back in one
// write: the same bytes in the file at the end.
void SortIndexFile(Run& r, int key_start, int key_length, int count, int file_number, int record_length,
                   int first_record = 1);

}  // namespace cvx
