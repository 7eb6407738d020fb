// The item room: every program finds an item by code and division, reads it, and changes it here.
// A change is one record read again and written under the INVENTOR lock, so no station writes
// back a stale copy of another station's fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "formats/inventor.h"

namespace cvx {

class Run;
class ScopedFileLock;

// Item record `record` of the open INVENTOR number, as it stands (no lock).
ItemRecord ReadItem(Run& r, int inventory_file, int32_t record);

// True when the record lies in the file and holds an item that is neither deleted nor blank;
// *rec receives it.
bool ReadLiveItem(Run& r, int inventory_file, int32_t record, ItemRecord* rec);

// Writes the whole record. For item maintenance, whose screen owns every field of its item; the
// caller holds the INVENTOR lock and has read the record under it.
void WriteItem(Run& r, int inventory_file, int32_t record, const ItemRecord& rec);

// Reads item record `record` under the INVENTOR lock, hands the 256 bytes to change, writes them
// back when change returns true, and unlocks: the lock is held for this one record. change alters
// only the bytes of its own fields.
void ChangeItemRecord(Run& r, int inventory_file, int32_t record,
                      const std::function<bool(std::string&)>& change);

// The INVENTOR lock held over a step that reads and writes several items (a posting line): each
// item is read under the lock and written from that read, changing only the step's own fields.
class HeldItems {
 public:
  HeldItems(Run& r, int inventory_file);
  ~HeldItems();
  HeldItems(const HeldItems&) = delete;
  HeldItems& operator=(const HeldItems&) = delete;
  std::string read(int32_t record);
  void write(int32_t record, const std::string& rec);
  void release();

 private:
  Run& r_;
  int file_;
  std::unique_ptr<ScopedFileLock> lock_;
};

// The INVENTOR record of code + division through the sorted INDEX alone (binary search over the
// count as it stands now; a count past the file is damage), checked against the item it names; 0 when there is none.
int32_t FindIndexedItem(Run& r, int index_file, int inventory_file, std::string_view code,
                        std::string_view division);

}  // namespace cvx
