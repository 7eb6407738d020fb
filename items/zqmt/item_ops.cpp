// Adding, changing and deleting an item, keeping INVENTOR, INDEX, INOVER and the aliases in step.
#include <cstdint>

#include "formats/index.h"
#include "formats/insale.h"
#include "items/zqmt/zqmt.h"
#include "lib/common.h"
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
  int count = ft.count(kInventoryFile);
  if (count < 0 || count + 1 >= kMaxItemRecord) {
    unlock_all(r);
    r.kb().bell();
    ShowMessageAndWait(r,
                       count < 0 ? "The inventory file's header is damaged. The item cannot be added."
                                 : "The inventory file is full. The item cannot be added.",
                       24, cb.colour_message);
    return AddResult::Cancelled;
  }
  InventoryHeader h = read_or_new_header(p);
  ++count;
  const int record = count + 1;
  ItemRecord rec = new_item_record(p.code, division, cb.country_code, cb.division_tax_rate_2);
  p.screen.save_into(rec, p.code, true);
  WriteItem(r, kInventoryFile, record, rec);
  h.item_count = static_cast<int16_t>(count);
  ft.write(kInventoryFile, 1, encode(h));
  AppendProductKey(r, p.px, p.code, division, record);
  unlock_all(r);

  p.screen.show();
  const bool accepted = p.screen.walk();
  AddResult result = AddResult::Saved;
  if (!accepted) {
    // The key is looked for in INDEX too: another station's shuffle may have moved it there.
    ProductLookup key = LookUpProduct(r, p.px, p.code, division);
    if (key.found() && key.item_record == record) KillProductKey(r, p.px, key);
    ft.lock(kInventoryFile);
    rec = ReadItem(r, kInventoryFile, record);
    rec.product_code = kDeletedProductCode;
    WriteItem(r, kInventoryFile, record, rec);
    ft.unlock(kInventoryFile);
    result = AddResult::Cancelled;
  } else {
    const ScreenValues& v = p.screen.values();
    AddVendorAlias(r, p.px, p.hdr.vendor_code_alias_on, v.new_vendor_product_code, p.code, division, record);
    ft.lock(kInventoryFile);
    const int32_t held = ft.count(kInventoryFile);
    rec = ReadItem(r, kInventoryFile, record);
    p.screen.save_into(rec, p.code, true);
    WriteItem(r, kInventoryFile, record, rec);
    ft.write_count(kInventoryFile, held);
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

bool DeleteItem(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  lock_all(r);
  bool deleted = false;
  ItemRecord rec;
  const ProductLookup own = LookUpProduct(r, p.px, p.code, p.ctx.division);
  if (own.found() && ReadLiveItem(r, kInventoryFile, own.item_record, &rec)) {
    bool blocked = false;
    if (rec.bom_head > 0) {
      OpenOtherFile(r, kBillOfMaterialFile, OtherFile::BillOfMaterial);
      blocked = HasBillOfMaterial(r, kBillOfMaterialFile, rec.bom_head);
      ft.close(kBillOfMaterialFile);
    }
    if (blocked) {
      ShowMessageAndWait(r, "Item part of bill of material. Cannot delete.", 24, cb.colour_message);
    } else {
      const bool history = has_sales_history(p, rec);
      bool stands = true;
      if (RoundDouble(static_cast<double>(rec.qty_1) + rec.qty_2, 4) != 0) stands = ask_sure(r, "Item has stock.");
      if (stands && history) stands = ask_sure(r, "Item has sales history.");
      if (stands) {
        KillProductKey(r, p.px, own);
        // Reached through its alias: that entry points at the deleted record too.
        if (p.found.found() && p.found.key != own.key && p.found.item_record == own.item_record)
          KillProductKey(r, p.px, p.found);
        rec.product_code = kDeletedProductCode;
        WriteItem(r, kInventoryFile, own.item_record, rec);
        ShowMessageAndWait(r, "The item '" + p.code + "' has been deleted.", 24, 0);
        deleted = true;
      }
    }
  }
  clear_row_24(r);
  unlock_all(r);
  if (deleted)
    RemoveVendorAlias(r, p.px, p.hdr.vendor_code_alias_on, rec.vendor_product_code, p.code, p.ctx.division,
                      own.item_record);
  return deleted;
}

}  // namespace cvx::zqmt
