// Adding, changing and deleting an item, keeping INVENTOR, INDEX, INOVER and the aliases in step.
#include <cstdint>

#include "formats/index.h"
#include "formats/insale.h"
#include "items/zqmt/zqmt.h"
#include "lib/common.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/data/other_files.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/item_records.h"

namespace cvx::zqmt {

namespace {

constexpr int kMaxItemRecord = 32767;  // item numbers are 2-byte pointers in INDEX

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}
void clear_row_24(Run& r) { put(r, 24, 1, std::string(79, ' ')); }

void reopen(Run& r, int n) {
  const char* name = n == kInventoryFile ? "INVENTOR" : n == kIndexFile ? "INDEX" : "INOVER";
  r.files().open(n, DataFileName(r.cb, name), n == kInventoryFile ? kItemRecordLength : kIndexRecordLength);
}

// The three locks in the one order every writer of the product index uses.
void lock_all(Run& r) {
  r.files().lock(kIndexFile);
  r.files().lock(kOverflowFile);
  r.files().lock(kInventoryFile);
}
void unlock_all(Run& r) {
  for (int n : {kInventoryFile, kOverflowFile, kIndexFile}) {
    r.files().unlock(n);
    reopen(r, n);
  }
}

InventoryHeader read_or_new_header(Program& p) {
  FileTable& ft = p.r.files();
  if (ft.records_in_file(kInventoryFile) > 0) return decode_inventory_header(ft.read(kInventoryFile, 1));
  // The first item of a file whose central warehouse was never set: no central division yet.
  return new_inventory_header("  ", p.r.cb.accounting_date);
}

bool has_sales_history(Program& p, const ItemRecord& rec) {
  Run& r = p.r;
  const int16_t records[3] = {rec.sales_rec_year1, rec.sales_rec_year2, rec.sales_rec_year3};
  for (int y = 0; y < 3; ++y) {
    if (records[y] <= 0) continue;
    const std::string name = DataFileName(r.cb, "INSALE" + p.year_codes.substr(static_cast<size_t>(2 * y), 2));
    // A year whose file was never made has no figures; opening it would make an empty one.
    if (!r.st.fs().exists(r.st.host_path(name))) continue;
    r.files().open(kSalesFile, name, kSalesRecordLength);
    const SalesHistoryRecord s = decode_sales_history_record(r.files().read(kSalesFile, records[y]));
    r.files().close(kSalesFile);
    for (double units : s.units_sold)
      if (RoundDouble(units, 4) > 0) return true;
  }
  return false;
}

bool ask_sure(Run& r, const std::string& message) {
  ShowMessageAndWait(r, message, 24, 0);
  std::string answer;
  int column = 0;
  AskYesNo(r, "Are you sure you want to delete this item", 24, column, 1, answer, 0);
  return answer == "Y";
}

// What stands against deleting an item, as its records are now.
struct DeleteChecks {
  bool blocked = false;  // a live bill-of-material line
  bool stock = false;
  bool history = false;
};

DeleteChecks check_delete(Program& p, const ItemRecord& rec) {
  Run& r = p.r;
  DeleteChecks c;
  if (rec.bom_head > 0) {
    OpenOtherFile(r, kBillOfMaterialFile, OtherFile::BillOfMaterial);
    c.blocked = HasBillOfMaterial(r, kBillOfMaterialFile, rec.bom_head);
    r.files().close(kBillOfMaterialFile);
  }
  if (c.blocked) return c;
  c.history = has_sales_history(p, rec);
  c.stock = RoundDouble(static_cast<double>(rec.qty_1) + rec.qty_2, 4) != 0;
  return c;
}

bool same_item(const ItemRecord& rec, const std::string& code, const std::string& division) {
  return PadRight(rec.product_code, 12) == code && PadRight(rec.division, 2) == division;
}

std::string overflow_header(int32_t count) {
  IndexHeader h;
  h.entry_count = static_cast<int16_t>(count);
  h.reserved = std::string(14, ' ');
  return encode(h);
}

}  // namespace

AddResult AddItem(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  const std::string& division = p.ctx.division;
  p.screen.set_defaults();

  // A full list is merged first: no key may be appended beyond its bound.
  if (p.px.overflow_list.size() >= kOverflowListCapacity) ShuffleProductIndex(r, p.px);

  // The code is looked up again under the locks and the record and key made under the same locks,
  // so that two stations adding one code at once make one item.
  lock_all(r);
  // An add stopped part-way at any station is mended before the counts are judged.
  MendStoppedAdd(r, p.px);
  int count = ft.checked_count(kInventoryFile, FileTable::CountRule::Exact);
  const int keys = ft.checked_count(kOverflowFile, FileTable::CountRule::Exact);
  ProductLookup again = LookUpProduct(r, p.px, p.code, division);
  if (again.found()) {
    ItemRecord on_file;
    if (ReadLiveItem(r, kInventoryFile, again.item_record, &on_file)) {
      unlock_all(r);
      r.kb().bell();
      ShowMessageAndWait(r, "The item '" + p.code + "' has just been added at another station.", 24,
                         cb.colour_message);
      return AddResult::AlreadyOnFile;
    }
    // An entry left pointing at a deleted item, or past the file, names nothing.
    KillProductKey(r, p.px, again);
  }
  if (count + 1 >= kMaxItemRecord) {
    unlock_all(r);
    r.kb().bell();
    ShowMessageAndWait(r, "The inventory file is full. The item cannot be added.", 24, cb.colour_message);
    return AddResult::Cancelled;
  }
  const int record = count + 2;
  {
    // In this order, so that whatever a stop (a kill, a full disk) leaves is one uncounted INOVER
    // key naming the record just past INVENTOR's count or the last counted item, which
    // MendStoppedAdd tells apart: the key, the item, INVENTOR's count, INOVER's count.
    HeldStep hold(r);
    // A file without a header gets one with no items first, so that undoing a stopped add leaves
    // a header behind.
    if (ft.records_in_file(kInventoryFile) == 0) ft.write(kInventoryFile, 1, encode(read_or_new_header(p)));
    InventoryHeader h = read_or_new_header(p);
    IndexEntry key;
    key.key_code = p.code;
    key.key_division = PadRight(division, 2);
    key.item_record = static_cast<int16_t>(record);
    ft.write(kOverflowFile, keys + 2, encode(key));
    ItemRecord rec = new_item_record(p.code, division, cb.country_code, cb.division_tax_rate_2);
    p.screen.save_into(rec, p.code, true);
    WriteItem(r, kInventoryFile, record, rec);
    h.item_count = static_cast<int16_t>(++count);
    ft.write(kInventoryFile, 1, encode(h));
    ft.write(kOverflowFile, 1, overflow_header(keys + 1));
    p.px.overflow_count = keys + 1;
    if (p.px.overflow_list.size() < kOverflowListCapacity) p.px.overflow_list.push_back(encode(key));
  }
  unlock_all(r);

  p.screen.show();
  if (p.serial_grid)
    p.ctx.serial_setup = [&p, record](double* total) { return SerialGridSetUp(p, record, true, total); };
  const bool accepted = p.screen.walk();
  p.ctx.serial_setup = nullptr;
  AddResult result = AddResult::Saved;
  if (!accepted) {
    // The item is marked first: a stop in between leaves a key naming a deleted item, which the
    // next add of the code drops, never a live item that no key finds.
    lock_all(r);
    {
      HeldStep hold(r);
      ItemRecord rec = ReadItem(r, kInventoryFile, record);
      if (same_item(rec, p.code, PadRight(division, 2))) {
        rec.product_code = kDeletedProductCode;
        WriteItem(r, kInventoryFile, record, rec);
      }
      // The key is looked for in INDEX too: another station's shuffle may have moved it there.
      ProductLookup key = LookUpProduct(r, p.px, p.code, division);
      if (key.found() && key.item_record == record) KillProductKey(r, p.px, key);
    }
    unlock_all(r);
    result = AddResult::Cancelled;
  } else {
    const ScreenValues& v = p.screen.values();
    AddVendorAlias(r, p.px, p.hdr.vendor_code_alias_on, v.new_vendor_product_code, p.code, division, record);
    ft.lock(kInventoryFile);
    const int32_t held = ft.checked_count(kInventoryFile, FileTable::CountRule::Exact);
    {
      HeldStep hold(r);
      ItemRecord rec = ReadItem(r, kInventoryFile, record);
      p.screen.save_into(rec, p.code, true);
      WriteItem(r, kInventoryFile, record, rec);
      ft.write_count(kInventoryFile, held);
    }
    ft.unlock(kInventoryFile);
    reopen(r, kInventoryFile);
    SortOverflowList(p.px);
  }
  ShuffleAfterAddIfDue(r, p.px);
  return result;
}

void ChangeItem(Program& p) {
  Run& r = p.r;
  FileTable& ft = r.files();
  if (!p.screen.walk()) return;
  const int record = p.found.item_record;
  put(r, 24, 1, CenteredText(r, "Saving to file. Please wait ..."));
  ft.lock(kInventoryFile);
  ItemRecord rec = ReadItem(r, kInventoryFile, record);
  // Deleted at another station meanwhile: saving would bring it back without an index key.
  if (is_deleted_item(rec) || PadRight(rec.product_code, 12) != p.code) {
    ft.unlock(kInventoryFile);
    clear_row_24(r);
    r.kb().bell();
    ShowMessageAndWait(r, "The item has been deleted at another station. Nothing was saved.", 24,
                       r.cb.colour_message);
    return;
  }
  p.screen.save_into(rec, p.code, false);
  WriteItem(r, kInventoryFile, record, rec);
  ft.unlock(kInventoryFile);
  clear_row_24(r);
  const ScreenValues& v = p.screen.values();
  MoveVendorAlias(r, p.px, p.hdr.vendor_code_alias_on, v.old_vendor_product_code, v.new_vendor_product_code,
                  p.code, p.ctx.division, record);
}

// The questions are asked with no lock held, so that the other stations go on posting meanwhile;
// under the locks the item is checked again and, where an answer no longer fits what the records
// now hold, the locks are given back and the user asked again.
bool DeleteItem(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  const std::string division = PadRight(p.ctx.division, 2);
  bool stock_agreed = false, history_agreed = false;
  bool deleted = false;
  for (;;) {
    ItemRecord rec;
    const ProductLookup asked = LookUpProduct(r, p.px, p.code, division);
    if (!asked.found() || !ReadLiveItem(r, kInventoryFile, asked.item_record, &rec)) break;
    const DeleteChecks before = check_delete(p, rec);
    if (before.blocked) {
      ShowMessageAndWait(r, "Item part of bill of material. Cannot delete.", 24, cb.colour_message);
      break;
    }
    if (before.stock && !stock_agreed) {
      if (!ask_sure(r, "Item has stock.")) break;
      stock_agreed = true;
    }
    if (before.history && !history_agreed) {
      if (!ask_sure(r, "Item has sales history.")) break;
      history_agreed = true;
    }

    lock_all(r);
    const ProductLookup own = LookUpProduct(r, p.px, p.code, division);
    // Deleted, or deleted and added again, at another station meanwhile: not the item asked about.
    if (!own.found() || own.item_record != asked.item_record ||
        !ReadLiveItem(r, kInventoryFile, own.item_record, &rec) || !same_item(rec, p.code, division)) {
      unlock_all(r);
      break;
    }
    const DeleteChecks now = check_delete(p, rec);
    if (now.blocked || (now.stock && !stock_agreed) || (now.history && !history_agreed)) {
      unlock_all(r);
      continue;
    }
    {
      // The item is marked first: a stop in between leaves keys naming a deleted item, which look-ups
      // pass over and the next add of the code drops, never a live item that no key finds.
      HeldStep hold(r);
      rec.product_code = kDeletedProductCode;
      WriteItem(r, kInventoryFile, own.item_record, rec);
      KillProductKey(r, p.px, own);
      // Reached through its alias: that entry points at the deleted record too.
      if (p.found.found() && p.found.key != own.key && p.found.item_record == own.item_record)
        KillProductKey(r, p.px, p.found);
      RemoveVendorAlias(r, p.px, p.hdr.vendor_code_alias_on, rec.vendor_product_code, p.code, division,
                        own.item_record);
    }
    unlock_all(r);
    ShowMessageAndWait(r, "The item '" + p.code + "' has been deleted.", 24, 0);
    deleted = true;
    break;
  }
  clear_row_24(r);
  return deleted;
}

void RepairInterruptedAdd(Program& p) {
  lock_all(p.r);
  MendStoppedAdd(p.r, p.px);
  if (p.r.files().records_in_file(kInventoryFile) > 0)
    p.r.files().checked_count(kInventoryFile, FileTable::CountRule::Exact);
  unlock_all(p.r);
}

}  // namespace cvx::zqmt
