// ZQMT, item maintenance: adds, changes and deletes the items of the inventory file with their
// product-index keys and vendor-code aliases.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "items/zqmt/edit_screen.h"
#include "lib/base/context_block.h"
#include "lib/data/product_index.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqmt(ContextBlock& cb, Station& st);

namespace zqmt {

// File numbers.
constexpr int kInventoryFile = 1;
constexpr int kIndexFile = 2;
constexpr int kOverflowFile = 3;
constexpr int kSysparamFile = 4;
constexpr int kProductLineFile = 5;
constexpr int kBillOfMaterialFile = 6;
constexpr int kSalesFile = 7;
constexpr int kSerialFile = 8;

// What the program holds for the whole run.
struct Program {
  explicit Program(Run& run);

  Run& r;
  EditContext ctx;  // tax name, working division, product lines, switches, adding flag
  EditScreen screen;
  std::string year_codes = "000000";
  std::vector<std::string> divisions;  // distinct codes, ascending
  ProductIndex px;
  HeaderSettings hdr;
  // The header's grid switch on a site that keeps serial and lot grids.
  bool serial_grid = false;

  // The current item.
  std::string code;
  ProductLookup found;
};

void StartUp(Program& p);
void CodeLoop(Program& p);
[[noreturn]] void Leave(Program& p);

// The item operations. The add returns false when another station added the code first.
enum class AddResult { Saved, Cancelled, AlreadyOnFile };
AddResult AddItem(Program& p);
void ChangeItem(Program& p);
// True when the item was deleted.
bool DeleteItem(Program& p);
// At start-up, under the locks of INDEX, INOVER and INVENTOR: finishes or undoes an add that a
// stop (a kill, a full disk) cut short at any station, then judges INVENTOR's count against its
// records (a damaged count ends the program naming the file). Each add does the same under its
// own locks.
void RepairInterruptedAdd(Program& p);

// The serial grid set-up of item record item_record: the grid loaded, edited and, when confirmed,
// written as its set-up records. For a new item (adding) total receives the grid's total.
bool SerialGridSetUp(Program& p, int32_t item_record, bool adding, double* total);

}  // namespace zqmt
}  // namespace cvx
