/*
 * Builds a grid of an item's serial or lot quantities, lets the user edit it, and keeps the
 * accepted cells in the station's work file as fixed-length records. EnterLineSerials takes its
 * labels from the item's serial chain (grid mode) or from the work file alone (list mode), fills
 * in the quantities kept earlier, and after the edit matches cells to records by their pair of
 * labels. work.count bounds the reads here and in WorkEntriesOf and grows with each appended
 * record, so later calls need the updated count. The work file must be open under work.file before
 * records are read or written.
 */
#include "transactions/zqtx/line_serials.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "formats/codec.h"
#include "formats/inserial.h"
#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"

namespace cvx::zqtx {

namespace {

// An all-blank text gives an empty string; without that test substr would throw on npos.
std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string number_text(float v) { return SingleToText4(v, 16); }

}  // namespace

// Code at 0, labels at 12 and 28, two singles at 44 and 48, ending at byte 52, the record length.
// EncodeSerialWork must keep the same offsets.
SerialWorkRecord DecodeSerialWork(const std::string& rec) {
  SerialWorkRecord w;
  w.code = codec::get_text(rec, 0, 12);
  w.lot_label = codec::get_text(rec, 12, 16);
  w.column_label = codec::get_text(rec, 28, 16);
  w.quantity = codec::get_f32(rec, 44);
  w.quantity_2 = codec::get_f32(rec, 48);
  return w;
}

std::string EncodeSerialWork(const SerialWorkRecord& w) {
  std::string rec(kSerialWorkRecordLength, ' ');
  codec::put_text(rec, 0, 12, w.code);
  codec::put_text(rec, 12, 16, w.lot_label);
  codec::put_text(rec, 28, 16, w.column_label);
  codec::put_f32(rec, 44, w.quantity);
  codec::put_f32(rec, 48, w.quantity_2);
  return rec;
}

std::string OpenSerialWork(Run& r, int n) { return OpenTaggedWorkFile(r, n, "ZQTX", kSerialWorkRecordLength); }

std::vector<SerialEntry> WorkEntriesOf(Run& r, const SerialWork& work, const std::string& code) {
  std::vector<SerialEntry> out;
  const std::string c = PadRight(code, 12);
  if (work.count <= 0) return out;
  // One block read covers the whole file; there is no header, so record k + 1 starts at byte k *
  // 52.
  const std::string all = r.files().read_block(work.file, 1, work.count);
  for (int32_t k = 0; k < work.count; ++k) {
    const SerialWorkRecord w =
        DecodeSerialWork(all.substr(static_cast<size_t>(k) * kSerialWorkRecordLength, kSerialWorkRecordLength));
    // The code is the sole filter: cells set to 0 are returned too.
    if (w.code == c) out.push_back({w.lot_label, w.column_label, w.quantity, w.quantity_2});
  }
  return out;
}

// On abandon the work file, work.count and *total stay as they were, but labels has already been
// refilled.
bool EnterLineSerials(Run& r, const LineSerialsIn& in, SerialWork& work, double* total, GridCells& labels) {
  FileTable& f = r.files();
  const std::string code = PadRight(in.code, 12);
  const bool list_mode = in.mode == "N";
  const int cw = in.cell_width;
  labels = MakeGridCells(in.rows, in.columns);
  int used_rows = 0, used_columns = 0;
  // Labels are compared in the form GridLabel gives them at this cell width. The result 0 means
  // not found or no room; it is free for that because row 0 holds the column labels and column 0
  // the row labels.
  auto row_of = [&](const std::string& label, bool add) {
    const std::string l = GridLabel(label, cw);
    for (int k = 1; k <= used_rows; ++k)
      if (GridLabel(labels[static_cast<size_t>(k)][0], cw) == l) return k;
    if (!add || used_rows >= in.rows) return 0;
    labels[static_cast<size_t>(++used_rows)][0] = trim(l);
    return used_rows;
  };
  auto column_of = [&](const std::string& label, bool add) {
    const std::string l = GridLabel(label, cw);
    for (int k = 1; k <= used_columns; ++k)
      if (GridLabel(labels[0][static_cast<size_t>(k)], cw) == l) return k;
    if (!add || used_columns >= in.columns) return 0;
    labels[0][static_cast<size_t>(++used_columns)] = trim(l);
    return used_columns;
  };

  if (!list_mode && in.serial_first > 0) {
    // Walked under the lock, where no posting is between its header and its links.
    ScopedFileLock held(r, in.serial_file);
    // With a count of 40 in a file of 43 records the walk is bounded by 42, since the header takes
    // one record.
    int32_t count = 0;
    std::string header;
    // A posting stopped between its writes leaves the count behind the file: the records it holds
    // bound the walk then.
    if (!SerialCountInStep(r, in.serial_file, &count, &header)) count = std::max(count, f.records_in_file(in.serial_file) - 1);
    for (const SerialLink& l : WalkSerialChain(r, in.serial_file, in.serial_first, count, "item " + trim(code))) {
      const SerialLotRecord rec = decode_serial_lot_record(l.bytes);
      if (rec.lot_label == kDeletedLotLabel || rec.source_module != "IN") continue;
      if (rec.trans_type != 3 && rec.trans_type != 10) continue;
      // Labels beyond the grid's size have no place in it.
      const int row = row_of(rec.lot_label, true), col = column_of(rec.column_label, true);
      // "0" makes the cell exist without a quantity; what was kept earlier is laid over it below.
      if (row > 0 && col > 0 && labels[static_cast<size_t>(row)][static_cast<size_t>(col)].empty())
        labels[static_cast<size_t>(row)][static_cast<size_t>(col)] = "0";
    }
  }
  // Every earlier record of the item, so that its cells not in the accepted grid can be zeroed.
  std::vector<int32_t> own;
  if (work.count > 0) {
    const std::string all = f.read_block(work.file, 1, work.count);
    for (int32_t k = 0; k < work.count; ++k) {
      const SerialWorkRecord w =
          DecodeSerialWork(all.substr(static_cast<size_t>(k) * kSerialWorkRecordLength, kSerialWorkRecordLength));
      if (w.code != code) continue;
      // own takes in the record even when the grid has no place for it, so a record not matched
      // after the edit is zeroed at the end.
      own.push_back(k + 1);
      if (list_mode) {
        if (used_rows >= in.rows || RoundDouble(w.quantity, 4) == 0) continue;  // zero rows are dropped
        labels[static_cast<size_t>(++used_rows)][0] = trim(w.lot_label);
        labels[static_cast<size_t>(used_rows)][1] = number_text(w.quantity);
        used_columns = 1;
      } else {
        const int row = row_of(w.lot_label, false), col = column_of(w.column_label, false);
        if (row > 0 && col > 0) labels[static_cast<size_t>(row)][static_cast<size_t>(col)] = number_text(w.quantity);
      }
    }
  }

  SerialGrid g;
  g.cell_width = cw;
  g.total_rows = in.rows;
  g.total_columns = in.columns;
  g.visible_rows = std::min(8, in.rows);
  // A cell width of 16 gives 76 / 17 - 1 = 3 columns, one place being left for the row labels; a
  // very wide cell still gets 1.
  g.visible_columns = std::max(1, std::min(76 / (cw + 1) - 1, in.columns));
  if (used_rows > 0) g.visible_rows = std::min(g.visible_rows, used_rows);
  if (used_columns > 0) g.visible_columns = std::min(g.visible_columns, used_columns);
  g.used_rows = used_rows;
  // An empty list has used_columns 0, which would leave it no column to edit; visible_columns is
  // at least 1.
  g.used_columns = list_mode ? g.visible_columns : used_columns;
  g.numeric = -1;
  g.quantity_cells = -1;
  g.mode = list_mode ? "B" : "C";
  g.start_row = 1;
  g.start_column = list_mode ? 0 : 1;
  g.limit = in.limit;
  g.limit_message = in.limit_message;
  g.help = in.prompt;
  EditSerialGrid(r, g, labels);
  if (g.abandoned == -1) return false;

  double sum = 0;
  std::vector<bool> kept(own.size(), false);
  for (int row = 1; row <= g.used_rows; ++row)
    for (int col = 1; col <= g.used_columns; ++col) {
      SerialWorkRecord w;
      w.code = code;
      // Padded to 16 so that the labels compare equal to those decoded from the file.
      w.lot_label = PadRight(trim(labels[static_cast<size_t>(row)][0]), 16);
      w.column_label = PadRight(trim(labels[0][static_cast<size_t>(col)]), 16);
      // A blank cell reads as 0 and is still written.
      w.quantity = static_cast<float>(std::strtod(trim(labels[static_cast<size_t>(row)][static_cast<size_t>(col)]).c_str(), nullptr));
      // Rounded at each step because the single 0.1 widens to 0.10000000149, and such tails would
      // add up in the total.
      sum = RoundDouble(sum + w.quantity, 4);
      int32_t at = 0;
      for (size_t i = 0; i < own.size() && at == 0; ++i) {
        const SerialWorkRecord old = DecodeSerialWork(f.read(work.file, own[i]));
        if (old.lot_label == w.lot_label && old.column_label == w.column_label) {
          at = own[i];
          kept[i] = true;
          // The grid edits one quantity; the record's second one is carried over, or the write
          // below would lose it.
          w.quantity_2 = old.quantity_2;
        }
      }
      // kept must grow together with own, since the last loop reads both by the same index.
      if (at == 0) {
        at = ++work.count;
        own.push_back(at);
        kept.push_back(true);
      }
      f.write(work.file, at, EncodeSerialWork(w));
    }
  // A serial number removed or renamed in the grid is not posted.
  for (size_t i = 0; i < own.size(); ++i) {
    if (kept[i]) continue;
    SerialWorkRecord old = DecodeSerialWork(f.read(work.file, own[i]));
    if (old.quantity == 0 && old.quantity_2 == 0) continue;
    // The record stays in its place with zeros, as records are addressed by number and the count
    // does not shrink.
    old.quantity = old.quantity_2 = 0;
    f.write(work.file, own[i], EncodeSerialWork(old));
  }
  *total = sum;
  return true;
}

}  // namespace cvx::zqtx
