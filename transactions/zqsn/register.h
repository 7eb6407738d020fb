// The serial-number register of an item: its numbers read along its chain, and the three changes
// ZQSN makes (a new number received into the layers, a number's details changed, a number marked
// deleted), each with its history receipt where it has one.
//
// Every change is one step under the locks of INBKET and INSERIAL (in that order, as stock entry
// takes them) and, for the item, of INVENTOR: the counts are read and the records re-read under
// them. A step of several writes is kept first in ZQSNSTEP.RND; a station that stops leaves it
// there, and the next ZQSN to take the locks finishes it before it writes anything itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/inserial.h"
#include "formats/inventor.h"

namespace cvx {

class Run;

namespace zqsn {

// File numbers.
constexpr int kIndexFile = 2;  // SYSPARAM at start-up, then INDEX
constexpr int kInventoryFile = 3;
constexpr int kSerialFile = 4;
constexpr int kHistoryFile = 5;
constexpr int kOverflowFile = 6;  // only to finish a shuffle of the index cut short

// A number of the item's list: 12 characters of number and 35 of description, and its record.
struct NumberEntry {
  std::string text;  // number + description, as the list key entry takes it
  int32_t record = 0;
  std::string number() const { return text.substr(0, 12); }
};

// The item's numbers that are not deleted, sorted on the number.
std::vector<NumberEntry> ItemNumbers(Run& r, int32_t item_record);

// The two layers as ZQSN changes them (unit costs on the item's basis).
struct Layers {
  double q1 = 0, c1 = 0, q2 = 0, c2 = 0;
};
Layers LayersOf(const ItemRecord& item);
// A new number received into layer 2, its cost rounded to 2 places; a service item keeps its
// quantities.
Layers ReceiveIntoLayer2(Layers l, bool service, double quantity, double cost);
// A deleted number's quantity taken from layer 2, the rest from layer 1.
Layers TakeFromLayers(Layers l, bool service, double quantity);

// The history receipt of a number: type 3 from "IN", the number's vendor, quantity and cost.
std::string SerialEntryText(const std::string& number);

enum class Outcome {
  Saved,
  AlreadyOnFile,     // another station added the number meanwhile
  Committed,         // a deletion of a committed number
  Gone,              // the number (or the item) is not what the form was built on any more
  HistoryOutOfStep,  // INBKET's count is out of step: a stock entry stopped at another station
};

// A new number with the form's fields (product code, division, commitment and link are set
// here), linked at the tail of the item's chain and received into the layers; with history, the
// receipt is appended to INBKET. *record receives the number's record.
Outcome AddNumber(Run& r, int32_t item_record, SerialNumberRecord rec, bool history, int32_t* record = nullptr);
// The form's fields 4 to 10 and the date received written into the number's record as it stands
// now, with the history receipt; quantity, cost and commitment stay.
Outcome ChangeNumber(Run& r, int32_t item_record, int32_t record, const SerialNumberRecord& form);
// The number marked deleted and its quantity taken from the layers; refused when it is committed.
Outcome DeleteNumber(Run& r, int32_t item_record, int32_t record, const std::string& number);

// Finishes a step a stopped station left (taking the locks); what the user must be told.
std::vector<std::string> FinishLeftStep(Run& r);

}  // namespace zqsn
}  // namespace cvx
