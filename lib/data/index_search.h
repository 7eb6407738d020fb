// Index files: sorted files of keys with 2-byte record pointers, searched by binary search, and
// unsorted overflow files of the same layout, searched linearly or loaded into a sorted list.
// Entry i is record i + 1 of a file opened with record length key + rest + 2; a pointer below 1
// marks a dead entry. The caller reads the entry count from the header and passes it. File errors
// go to the common error handler through the record-file layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvx {

class Run;

// No bound on the list: a caller whose list has a limit (the product overflow list) passes it.
constexpr int kIndexListUnbounded = 0;

// An overflow key's deleted marker: "*@" repeated key_length / 2 times, the half rounded to even
// (for an odd length it is one character off and never equals a key).
std::string IndexDeletedMarker(int key_length);

struct IndexSearchInput {
  int key_length = 14;
  int rest_length = 0;
  int entry_count = 0;
  int file_number = 0;
  std::string search_key;  // exactly key_length characters; callers pad with blanks
};

struct IndexSearchResult {
  bool found = false;
  int32_t record_number = 0;  // up to 32768 for a full index, so wider than its count
  int16_t record_pointer = 0;
};

// Binary search. Not found: the nearest live entry whose key is not above the search key, or
// record 1 (the header) when there is none; an entry count of 0 reads nothing (record 0).
IndexSearchResult FindIndexEntry(Run& r, const IndexSearchInput& in);
// The first entry with the key, in file order; a dead first occurrence is not found, while its
// record and pointer are still returned.
IndexSearchResult FindIndexEntryLinear(Run& r, const IndexSearchInput& in);

// The in-memory list: list[k - 1] is element k, the key followed by the pointer's two bytes.
struct StepInput {
  int key_length = 14;
  int rest_length = 0;
  int file_number = 0;  // 0 or less: the list alone
  const std::vector<std::string>* index_list = nullptr;
  int lowest_file_entry = 1;
  int lowest_list_entry = 1;
  int file_count = 0;
  int list_count = 0;  // 0: no list
};

// The caller's places in the merged walk: a whole number is an entry, k + 0.5 lies between k and
// k + 1, 0 is before the first.
struct StepPositions {
  float file_position = 0;
  float list_position = 0;
};

struct StepResult {
  bool from_file = false;
  bool from_list = false;
  int16_t record_pointer = 0;
  std::string key;  // empty when neither source offers one
};

// The next live key upward of the positions (the lower key wins, the file wins a tie) and the
// next one downward (the higher key wins, the file wins a tie). The loser is offered again.
StepResult StepToHigherKey(Run& r, const StepInput& in, StepPositions& pos);
StepResult StepToLowerKey(Run& r, const StepInput& in, StepPositions& pos);

// The overflow file's entries 1..entry_count as a list without deleted or repeated keys (the first
// of a key wins), each element key + pointer, sorted on the key. At most `capacity` elements are
// kept (kIndexListUnbounded: all); `overflowed` tells the caller that live keys were left out.
struct LoadIndexInput {
  int key_length = 14;
  int rest_length = 0;
  int file_number = 0;
  int entry_count = 0;
  int capacity = kIndexListUnbounded;
};

struct LoadIndexResult {
  int count = 0;
  std::vector<std::string> index_list;  // index_list[k - 1] is element k; element 1 empty when count is 0
  bool overflowed = false;
};

LoadIndexResult LoadIndexArray(Run& r, const LoadIndexInput& in);

// The position rounding of the stepping routines: k + 0.5 goes down to k, or up to k + 1.
float RoundPositionDown(float position);
float RoundPositionUp(float position);

}  // namespace cvx
