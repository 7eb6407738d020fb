// ZQVW, item display: any item of the working division on one screen with its quantities, costs,
// prices and this fiscal year's figures, the further displays offered in an option window, and the
// status of the item in every division. It reads the item files and writes only its own work files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "items/zqvw/item_screen.h"
#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqvw(ContextBlock& cb, Station& st);

namespace zqvw {

// File numbers.
constexpr int kSysparamFile = 1;
constexpr int kIndexFile = 2;
constexpr int kInventoryFile = 3;
constexpr int kSerialFile = 4;      // INSERIAL, while the serial information is shown
constexpr int kSerialWorkFile = 5;  // ZQVW<work_tag>.NEW, with the serial grid on
constexpr int kHistoryFile = 12;    // INBKET, while the transaction details are shown
constexpr int kSalesFile = 13;      // INSALE of the year shown
constexpr int kOverflowFile = 14;   // INOVER, only to finish a shuffle of the index cut short

constexpr size_t kSerialWorkRecordLength = 58;

// What the program holds for the whole run.
struct Program {
  explicit Program(Run& run) : r(run) {}

  Run& r;
  std::string division;  // the working division
  bool show_costs = false;
  FiscalTables years;
  std::vector<std::string> division_list;  // distinct codes, sorted
  std::array<std::string, 13> type_names;  // [1..12], by movement type
  HeaderSettings header;
  int index_count = 0;
  std::string sales_file;  // the system name open as kSalesFile ("" none)
  bool serial_info_on = false;  // the serial grid is on and INSERIAL holds grid movements

  // The current item.
  int16_t item_record = 0;
  ItemRecord item;
  ItemFigures figures;
};

void StartUp(Program& p);
// The code loop; returns when the user leaves.
void CodeLoop(Program& p);
[[noreturn]] void Leave(Program& p);

// Reads the item at record, works out its figures and this year's sales figures.
void LoadItem(Program& p, int16_t record);
// This fiscal year's figures of the current item (zeros without a record of its own).
ToDate LoadSalesFigures(Program& p);
// The option window after an item and the option chosen (run here).
void ItemOptions(Program& p);
void ChangeDivision(Program& p);

// The displays built on this screen by options 2, 3 and 4.
void ShowOutstandingOrders(Program& p);
void ShowTransactionDetails(Program& p);
void ShowSerialInformation(Program& p);

}  // namespace zqvw
}  // namespace cvx
