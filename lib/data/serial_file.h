// INSERIAL, the serial file, for both of its forms: the item chains walked with their links
// checked, the header count read in step under the file's lock, the serial movements of a posting
// planned and written, and the grid set-up's rewrite of an item's opening records.
//
// Every writer holds INSERIAL's whole-file lock from reading the count to writing the header, and a
// step of several writes goes into the serial step file INSERJN.RND first, so that the next writer
// (under the same lock) finishes a step that a stop cut short before it writes anything itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/data/serial_site.h"

namespace cvx {

class Run;

// Offset of next_for_item in a record of the given length (120: grid movements, 150: serial numbers).
size_t SerialNextOffset(size_t record_length);

// Opens INSERIAL under number n with the form's record length and the 4-byte count.
void OpenSerialFile(Run& r, int n, SerialForm form);

// One record of an item's chain.
struct SerialLink {
  int32_t record = 0;
  std::string bytes;
};

// The item's chain from `first` along next_for_item, for either form (the open file's record
// length). A link outside the data records 2..count + 1, or back into the chain, is a damaged
// INSERIAL: the message names the item (`who`) and the program ends with nothing written.
// A reader that only reports on the chain may instead take it as far as it is sound: it ends
// quietly at a link of 0 or less, outside the data records, or back to a record already read.
enum class ChainEnd { StopOnDamage, AtFirstUnsoundLink };
std::vector<SerialLink> WalkSerialChain(Run& r, int n, int32_t first, int32_t count, const std::string& who,
                                        ChainEnd end = ChainEnd::StopOnDamage);

// The header as read and its count, when the file holds exactly the records it counts (an empty
// file counts 0). False otherwise: a step another station left in hand, or damage.
bool SerialCountInStep(Run& r, int n, int32_t* count, std::string* header);
// The header with a new count, its other bytes as read (blank for an empty file).
std::string SerialHeaderWithCount(const std::string& header, int32_t count, size_t record_length);

// One write of a step into INSERIAL.
struct SerialWrite {
  enum class Kind : char { Header = 'H', Appended = 'A', Reused = 'R', Link = 'L' };
  Kind kind = Kind::Appended;
  int32_t record = 0;
  std::string before, after;
};

// A step: the INSERIAL writes, and the item's serial_first when it changes.
struct SerialPlan {
  std::vector<SerialWrite> writes;
  int32_t count_after = 0;
  bool first_changes = false;
  int32_t first_before = 0, first_after = 0;
};

// A cell of a line's grid, as the serial work file holds it.
struct SerialEntry {
  std::string lot_label, column_label;  // 16 each
  float quantity = 0, quantity_2 = 0;
};

// What the caller gives every movement record of a posted side.
struct SerialMovement {
  std::string reference_a, document_number, reference_b, party_code;
  std::string movement_date, division;  // the posting division
  double price = 0, cost = 0, unit_factor = 1;
  int movement_type = 0;
  std::string source = "IN";
};

// The movements of one item's entries (deleted or both-blank labels and zero cells skipped), in
// the order of their labels: each is written into the first deleted record of the item's chain, or
// appended and linked at the tail (or made the head). The item is the one the posting found
// (code, division, serial_first). The quantities are negative unless the context block's
// credit_flag is "CN".
SerialPlan PlanSerialMovements(Run& r, int serial_file, int32_t count, const std::string& header,
                               const std::string& code, const std::string& division, int32_t serial_first,
                               const SerialMovement& m, std::vector<SerialEntry> entries);

// The serial step file: finishes a step a stopped station left in hand (call it holding INSERIAL's
// lock and no other), then `begin` keeps a step before its first write and `done` ends it.
class SerialSteps {
 public:
  SerialSteps(Run& r, int serial_file, int inventory_file);
  // True when a step was finished.
  bool finish_left_step();
  // Writes the plan: kept first when it is more than one write, the item's serial_first (record
  // item_record, which must hold code + division) changed under the INVENTOR lock.
  void write(const SerialPlan& plan, int32_t item_record, const std::string& code_division);

 private:
  Run& r_;
  int serial_file_, inventory_file_;
};

// WriteSerialMovements for a caller without a line of its own to keep: under INSERIAL's lock, the
// movements of one item (record item_record of the open INVENTOR), written as one step. False
// when INSERIAL is out of step with its count (a posting stopped at another station): nothing is
// written.
bool WriteSerialMovements(Run& r, int serial_file, int inventory_file, int32_t item_record,
                          const SerialMovement& m, const std::vector<SerialEntry>& entries);

// ---- The grid set-up of an item ----

// A label as the grid keeps it: trimmed, cut to the cell width (at most 16), blank-padded to 16.
std::string GridLabel(const std::string& text, int cell_width);

// What an item's chain held for each cell when the grid was loaded.
struct LoadedCell {
  double setup = 0;  // its set-up records (type 10)
  double total = 0;  // every record
};
using LoadedCells = std::map<std::pair<std::string, std::string>, LoadedCell>;  // (lot, column) labels

// A cell of the grid as confirmed.
struct ConfirmedCell {
  std::string lot_label, column_label;  // 16 each
  double quantity = 0;
};

// What a set-up record takes from the item.
struct SetUpValues {
  std::string code, division, date;
  double price = 0, cost = 0, unit_factor = 1;
  int cell_width = 16;  // the grid's: labels are compared as the grid cut them
};

// The rewrite of an item's set-up records over its chain as it stands now: each confirmed cell's
// set-up quantity is its set-up sum as loaded plus (confirmed - loaded), so that movements posted
// meanwhile stay counted once. Set-up records of loaded labels are reused in chain order, further
// ones appended; the ones left over are marked deleted; every other record stays, in its order,
// behind the new set-up records. The chain's head becomes the first record of that order (0 when
// none is left).
SerialPlan PlanGridSetUp(int32_t count, const std::string& header, const std::vector<SerialLink>& chain,
                         int32_t serial_first, const SetUpValues& item, const LoadedCells& loaded,
                         const std::vector<ConfirmedCell>& cells);

}  // namespace cvx
