// ZQPA, price adjustment: changes the list price, the four price levels and their quantity breaks
// of a selection of items, by hand item after item or by a mark-up on a cost or a price.
#pragma once

#include <optional>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zqpa(ContextBlock& cb, Station& st);

namespace zqpa {

// File numbers.
constexpr int kInventoryFile = 1;
constexpr int kIndexFile = 2;
constexpr int kProductLineFile = 3;
constexpr int kOverflowFile = 4;  // only to finish a shuffle of the index cut short

// The options of the option window, numbered as shown.
enum Option : int {
  kManual = 1,
  kLatestCost = 2,
  kAverageCost = 3,
  kFifoCost = 4,
  kSellingPrice = 5,
  kBasedOnList = 6,  // 7 to 10: based on price levels 1 to 4
  kBasedOnBreak4 = 10,
};

// Price levels 1 to 5: 1 the list price, 2 to 5 price_1 to price_4 with their breaks.
constexpr int kLevels = 5;
double LevelPrice(const ItemRecord& it, int level);
float LevelBreak(const ItemRecord& it, int level);  // 0 for level 1

// The level a "based on" option reads its base from (6: level 1 ... 10: level 5); 0 for the others.
int BaseLevel(int option);

// What a mark-up option builds on for a level; none when the item keeps its prices (a base of 0).
std::optional<double> MarkupBase(int option, const ItemRecord& it, int level);

// The marked-up price, rounded to 4 places.
double MarkedUpPrice(double markup, double base);

// A mark-up is taken only strictly inside the single-precision values of -99.99 and 999.99.
bool MarkupTaken(double markup);

}  // namespace zqpa
}  // namespace cvx
