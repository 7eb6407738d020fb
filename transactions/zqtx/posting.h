// Posting a stock transaction: each line changes its item's quantities and two cost layers, then
// its sales figures and its history record. A transfer is a removal by the sales rules in the
// current division and a receipt into the target division.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/sales_figures.h"
#include "transactions/zqtx/line_journal.h"

namespace cvx {

class Run;

namespace zqtx {

enum MovementType {
  kSales = 1,
  kReturnSales = 2,
  kReceiveStock = 3,
  kReturnToStock = 4,
  kRemoveStock = 5,
  kTransferStock = 6,
  kOnOrder = 7,
};

// -1 goods leave the division, +1 they come in, 0 on order.
int PostingSign(int movement_type);

struct TransactionLine {
  std::string product_code;  // 12, blank-padded; empty: an empty line
  std::string description;   // 35
  float quantity = 0;        // in the line's unit
  std::string unit;          // 2: unit of measure, or a transfer's target division
  double price = 0;          // price or cost
  double extension = 0;
  double factor = 1;         // stock units per line unit, at least 1
  int16_t record = 0;        // INVENTOR record number
  bool empty() const { return product_code.find_first_not_of(' ') == std::string::npos; }
};

// The working figures of one side: layer quantities and costs, on order.
struct Layers {
  double q1 = 0, c1 = 0, q2 = 0, c2 = 0, on_order = 0;
};
struct LayerOutcome {
  Layers after;
  double taken_cost = 0;  // tc
};
// The cost-layer rules of a movement type (1..7) for the stock-unit quantity q and the new unit
// cost nc; receiving_transfer: the receiving side of a transfer (receipt rules, on order kept).
LayerOutcome ApplyLayerRules(int rules, bool receiving_transfer, const Layers& before, double q, double nc);

struct PostingSetup {
  int index_file = 2;
  int inventory_file = 4;
  int sales_file = 5;
  int history_file = 6;
  std::string division;  // the current division
  std::string accounting_date;
  bool keep_history = false;
  SalesPeriod period;
  // Serial and lot grids: each line's cells in the serial work file become movements in INSERIAL.
  bool serial = false;
  int serial_file = 11;
  int work_file = 12;
  int32_t work_count = 0;
  bool central_warehouse = false;  // the serial movements' item found by its code alone
  // This station's line file (ZQTX takes it at start-up); without one the save takes its own.
  LineJournal* journal = nullptr;
  RecoveryFiles recovery;
};

struct SaveOutcome {
  bool refused = false;            // nothing saved (no fiscal year set up for the accounting date)
  int posted = 0;                  // lines posted
  std::vector<int> not_posted;     // line numbers whose item (or transfer target) was not found
};

// Posts lines 1..lines.size() in order, showing each code on row 20, and tells the user how many
// lines could not be posted. Each line is checked whole (the files' counts, the item's pointers)
// before its first write and kept in the station's line file until its last, so that a stop at any
// write leaves it finished by the next start, or told.
SaveOutcome SaveTransaction(Run& r, const PostingSetup& ps, int movement_type,
                            const std::vector<TransactionLine>& lines);

}  // namespace zqtx
}  // namespace cvx
