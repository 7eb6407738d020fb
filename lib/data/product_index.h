// The product index as item maintenance keeps it: the sorted INDEX, the unsorted overflow INOVER
// that takes the keys of new items and vendor-code aliases, the station's in-memory copy of the
// keys it appended, and the shuffle that merges the overflow into the index.
//
// Lock order, wherever more than one is held: INDEX, INOVER, INVENTOR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvx {

class Run;

struct ProductIndex {
  int index_file = 2;
  int overflow_file = 3;
  int inventory_file = 1;
  // The shuffle's work copy, open only while a shuffle writes or finishes it.
  int work_file = 49;
  // Records per read or write of the scans and rewrites in order (64 KB); 1 reads and writes a
  // record per call, the form the block form is measured against.
  int32_t scan_block = 4096;
  // As last read from record 1 of each file.
  int index_count = 0;
  int overflow_count = 0;
  // overflow_list[k - 1] is element k: the 14-character key and the item record's two bytes. It
  // never holds more than kOverflowListCapacity elements.
  std::vector<std::string> overflow_list;
  // Where the shuffle's work copy lies on this station's host (found once: the data directory
  // does not move).
  std::string work_copy_host;
};

// Opens INDEX and INOVER under their numbers, finishes a shuffle that a stop cut short, and reads
// both counts, each checked against its file under its lock (a damaged count ends the program).
void OpenProductIndex(Run& r, ProductIndex& px);

// A shuffle leaves its complete result in a work copy before it touches INDEX. When a stop cut it
// short, the copy is still there: this finishes the job (INDEX written from the copy, INOVER
// emptied when the copy says so) or, when the copy itself is incomplete, drops it, INDEX and INOVER
// being as before. Every look-up, append and kill here runs it first when it finds a copy; so does
// anything else that reads INDEX and wants to see it whole. Returns whether a copy was found.
bool FinishInterruptedShuffle(Run& r, ProductIndex& px);
// The same for a program that keeps no product index of its own and never reads INOVER (stock
// entry): INOVER is opened under its number only when a copy is found, and closed again after.
bool FinishInterruptedShuffle(Run& r, int index_file, int overflow_file, int inventory_file);

// True while a shuffle's work copy is there to be finished (or dropped).
bool ShuffleCopyPending(Run& r, ProductIndex& px);

// Item maintenance's add writes, under the three locks and in this order: the new key one past
// INOVER's count, the item one past INVENTOR's count, INVENTOR's count, INOVER's count. A stop
// leaves one uncounted INOVER key; under the three locks this mends it before any count is judged:
// an item not yet counted is undone (INVENTOR, then INOVER cut back), a key of the live item it
// names is counted, any other uncounted key dropped. Returns whether there was anything to mend.
bool MendStoppedAdd(Run& r, ProductIndex& px);

// Loads INOVER's live keys, once each and sorted, into the in-memory list (at most 200).
void LoadOverflowList(Run& r, ProductIndex& px);

// Sorts the in-memory list on its 14-character keys.
void SortOverflowList(ProductIndex& px);

struct ProductLookup {
  enum class Where { NotFound, Index, Overflow };
  Where where = Where::NotFound;
  int32_t index_record = 0;  // the entry's record in INDEX or INOVER
  int16_t item_record = 0;   // the item's record in INVENTOR
  std::string key;           // the 14-character key looked up
  bool found() const { return where != Where::NotFound; }
};

// Looks code + division up in INDEX (binary search), then in INOVER (linear), each under its own
// lock; a file the caller has locked already is searched under the caller's lock.
ProductLookup LookUpProduct(Run& r, ProductIndex& px, std::string_view code, std::string_view division);

// Appends code + division -> item_record to INOVER under its lock and to the in-memory list. When
// the list is full, the overflow is merged into the index first (the caller then holds no lock).
void AppendProductKey(Run& r, ProductIndex& px, std::string_view code, std::string_view division,
                      int item_record);

// Kills the entry a look-up found: in INDEX its item record negated, in INOVER the deleted marker in
// its code and in the in-memory list's elements of that key.
void KillProductKey(Run& r, ProductIndex& px, const ProductLookup& found);

// The vendor-code alias of an item: its vendor product code as a second key. Nothing happens while
// the alias switch is off, or when the vendor code is blank or the item's own code.
// Add: appended unless the key exists already (as any item's key). Returns whether it was added.
bool AddVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view vendor_product_code,
                    std::string_view product_code, std::string_view division, int item_record);
// Remove: killed only when the key found is this item's. Returns whether it was killed.
bool RemoveVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view vendor_product_code,
                       std::string_view product_code, std::string_view division, int item_record);
// A change of the vendor product code: the old alias removed, then the new one added.
void MoveVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view old_vendor_product_code,
                     std::string_view new_vendor_product_code, std::string_view product_code,
                     std::string_view division, int item_record);

// Merges INOVER into INDEX under the locks of INDEX, INOVER and INVENTOR: dead INDEX entries
// dropped, the live overflow keys sorted and merged (an overflow key before an equal INDEX key),
// and INOVER emptied to length 0. The caller holds none of the three locks. The result goes to
// the work copy first, so that a stop at any write loses and doubles nothing.
void ShuffleProductIndex(Run& r, ProductIndex& px);

// True when INDEX has an entry with an item record below 1 (read in blocks).
bool IndexHasDeadEntry(Run& r, ProductIndex& px);

// The shuffle checks. After an add: INOVER at 200 keys or more, else a dead INDEX entry. On leaving:
// INOVER not of length 0, else a dead INDEX entry. Each runs the shuffle when due and says so.
bool ShuffleAfterAddIfDue(Run& r, ProductIndex& px);
bool ShuffleOnLeavingIfDue(Run& r, ProductIndex& px);

}  // namespace cvx
