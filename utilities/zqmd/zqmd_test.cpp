/*
 * Runs ZQMD with typed keys on test stations and compares the files it leaves behind. write_data
 * lays down a small INVENTOR and INDEX in which each entry stands for one case, and run_zqmd_on
 * types the keys and runs the program. The tests then check the copied records and the exact order
 * of the keys, an item added by another station during the prompts, the refusals, and leaving
 * without a change. The last one stops the program before each of its writes in turn and expects
 * the next run to reach the same bytes as an undisturbed one.
 */
#include "utilities/zqmd/zqmd.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/data/index_file_test_support.h"
#include "lib/data/sysparam_test_support.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"
#include "utilities/zqtl/test_support.h"

namespace cvx {
namespace {

// Division 01 is what both prompts propose, and central_warehouse N lets the first prompt through.
// Tests that need a refusal change the block.
ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.user_level = "9";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.central_warehouse = "N";
  cb.file_wait_seconds = 1;
  return cb;
}

using testing_support::write_sysparam;

IndexEntry entry(const std::string& code, const std::string& division, int record) {
  return testing_support::index_entry(code, division, record);
}
std::string index_bytes(const std::vector<IndexEntry>& entries) { return testing_support::index_file_bytes(entries, "HEADER BYTES14"); }
std::string keys_of(const std::string& index) { return testing_support::index_keys(index); }

// Each field that a copy must clear gets a value other than zero, so a field that was missed shows
// up in the copy.
ItemRecord item(const std::string& code, const std::string& division, const std::string& vendor_code = "") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  it.vendor_product_code = vendor_code;
  it.list_price = 12.5;
  it.cost_1 = 3.25;
  it.cost_2 = 4.5;
  it.qty_1 = 7;
  it.qty_2 = 8;
  it.qty_committed = 2;
  it.qty_back_ordered = 3;
  it.qty_on_order = 4;
  it.reserved_count = 5;
  it.bom_head = 6;
  it.reserved_link = 7;
  it.sales_rec_year1 = 8;
  it.sales_rec_year2 = 9;
  it.sales_rec_year3 = 10;
  it.history_first = 11;
  it.history_last = 12;
  it.serial_first = 13;
  return it;
}

// The header is record 1, so the first item of the list is record 2, and the index entries of the
// tests must point accordingly.
void write_items(TestStation& st, const std::vector<ItemRecord>& items) {
  InventoryHeader h = new_inventory_header("01", "910101");
  // Vendor codes count as aliases here, which fits the VA entry that write_data puts in INDEX.
  h.vendor_code_alias_on = "Y";
  h.item_count = static_cast<int16_t>(items.size());
  std::string inv = encode(h);
  for (const ItemRecord& it : items) inv += encode(it);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

// Division 01 (two profit centres) and 02. In 01: A, B (vendor code VA, an alias key), a deleted
// item, D behind a dead entry, E that 02 holds already. INDEX holds a dead A/02 entry.
void write_data(TestStation& st) {
  // 01 is there twice for its two profit centres, yet it is one division to choose from.
  write_sysparam(st, {"01", "01", "02"});
  ItemRecord deleted = item("C", "01");
  deleted.product_code = kDeletedProductCode;
  // These become records 2 to 8: A, B, the deleted item, D, E of 01, E of 02 and Z.
  write_items(st, {item("A", "01"), item("B", "01", "VA"), deleted, item("D", "01"), item("E", "01"), item("E", "02"),
                   item("Z", "02")});
  // Already in key order, as the merge requires. A negative pointer marks a dead entry: A/02 must
  // not stop A from being copied, and D/01 must not cause a copy of D.
  write_host_file(st.data_file("INDEX.RND"),
                  index_bytes({entry(kDeletedProductCode, "01", 4), entry("A", "01", 2), entry("A", "02", -3),
                               entry("B", "01", 3), entry("D", "01", -5), entry("E", "01", 6), entry("E", "02", 7),
                               entry("VA", "01", 3), entry("Z", "02", 8)}));
}

RunResult run_zqmd_on(TestStation& st, const std::string& keys, ContextBlock cb = block()) {
  st.type(keys);
  return run_program(st, cb, "ZQMD", run_zqmd);
}

// Takes the proposed 01 as the source, enters 02 as the target and confirms.
constexpr const char* kCopyKeys = "{Enter}{Tab}02{Enter}Y";

// k is a record number as in the index pointers, so 2 is the first item.
ItemRecord item_at(const TestStation& st, int k) {
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  return decode_item_record(inv.substr(static_cast<size_t>(k - 1) * kItemRecordLength, kItemRecordLength));
}

TEST(Zqmd, CopiesTheItemsThatTheOtherDivisionLacksAndMergesTheirKeys) {
  TestStation st;
  write_data(st);
  const RunResult res = run_zqmd_on(st, kCopyKeys);
  // The program ends by chaining back to the utilities menu, not by a plain return.
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(res.block.return_program, "ZQTL");

  // A and B once each (not again through B's alias); not the deleted item, D or E.
  EXPECT_EQ(decode_inventory_header(read_host_file(st.data_file("INVENTOR.RND"))).item_count, 9);
  // The header, the 7 items of write_data and the copies of A and B.
  EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")).size(), 10 * kItemRecordLength);
  const std::string index = read_host_file(st.data_file("INDEX.RND"));
  // Not compacted, the new A/02 before the dead one of an equal key, header bytes kept.
  EXPECT_EQ(keys_of(index), "*@*@*@*@*@*@/01/4 A/01/2 A/02/9 A/02/-3 B/01/3 B/02/10 D/01/-5 E/01/6 E/02/7 VA/01/3 Z/02/8 ");
  EXPECT_EQ(index.substr(2, 14), "HEADER BYTES14");
  EXPECT_FALSE(st.fs().exists(st.data_file("INVOVER.RND")));

  // Record 3 is B. A was copied first, to record 9, so B's copy is record 10.
  const ItemRecord from = item_at(st, 3), copy = item_at(st, 10);
  EXPECT_EQ(copy.product_code, from.product_code);
  EXPECT_EQ(copy.division, "02");
  EXPECT_EQ(copy.vendor_product_code, from.vendor_product_code);
  EXPECT_EQ(copy.description, from.description);
  EXPECT_EQ(copy.list_price, from.list_price);
  EXPECT_EQ(copy.cost_1, from.cost_1);
  EXPECT_EQ(copy.cost_2, from.cost_2);
  EXPECT_EQ(copy.per_quantity, from.per_quantity);
  for (float q : {copy.qty_committed, copy.qty_back_ordered, copy.qty_on_order, copy.qty_1, copy.qty_2}) EXPECT_EQ(q, 0);
  for (int v : {copy.reserved_count, copy.bom_head, copy.reserved_link, copy.sales_rec_year1, copy.sales_rec_year2,
                copy.sales_rec_year3})
    EXPECT_EQ(v, 0);
  for (int32_t v : {copy.history_first, copy.history_last, copy.serial_first}) EXPECT_EQ(v, 0);
  // Every byte but the cleared fields and the division is the item's.
  std::string expected = encode(from);
  // Builds the expected record from B itself, so that a field not checked one by one above still
  // counts in the comparison.
  ItemRecord cleared = from;
  cleared.division = "02";
  cleared.qty_committed = cleared.qty_back_ordered = cleared.qty_on_order = cleared.qty_1 = cleared.qty_2 = 0;
  cleared.reserved_count = cleared.bom_head = cleared.reserved_link = 0;
  cleared.sales_rec_year1 = cleared.sales_rec_year2 = cleared.sales_rec_year3 = 0;
  cleared.history_first = cleared.history_last = cleared.serial_first = 0;
  EXPECT_EQ(encode(copy), encode(cleared));

  // A second run finds every copy there.
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  // Works on the files that the first run left. The keys A/02 and B/02 are now live in INDEX, so
  // the plan is empty and INDEX must not change by a single byte.
  TestStation again(st, 0);
  run_zqmd_on(again, kCopyKeys);
  EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
}

// Item maintenance at another station adds an item while ZQMD waits for its confirmation: the
// counts are read again under the locks, so neither item overwrites the other.
TEST(Zqmd, AnItemAddedElsewhereWhileThePromptsWaitIsKept) {
  // This station calls a hook at a chosen key read, which places the other station's add exactly
  // between the prompts and the copy.
  zqtl_test::HookedStation st;
  write_data(st);
  write_host_file(st.data_file("INOVER.RND"), "");
  const int before = decode_inventory_header(read_host_file(st.data_file("INVENTOR.RND"))).item_count;
  st.hooked.at = 5;  // Enter, Tab, "0", "2", Enter, then the confirmation
  st.hooked.hook = [&] { EXPECT_TRUE(zqtl_test::AddItemInAnotherProcess(st, "NEW1", "ELSEWHERE")); };
  const RunResult res = run_zqmd_on(st, kCopyKeys);
  EXPECT_EQ(res.target, "ZQTL");
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  const int count = decode_inventory_header(inv).item_count;
  // The header and the counted items fill the file exactly, so no copy was written over another
  // item or left uncounted.
  EXPECT_EQ(static_cast<size_t>(count + 1) * kItemRecordLength, inv.size());
  // The added item where item maintenance put it, and the copies (NEW1's among them) behind it.
  const ItemRecord added = item_at(st, before + 2);
  EXPECT_EQ(PadRight(added.product_code, 12), PadRight("NEW1", 12));
  EXPECT_EQ(PadRight(added.description, 9), "ELSEWHERE");
  EXPECT_EQ(added.division, "01");
  const std::string keys = keys_of(read_host_file(st.data_file("INDEX.RND")));
  EXPECT_NE(keys.find("NEW1/01/" + std::to_string(before + 2) + " "), std::string::npos) << keys;
  // NEW1 has a copy too, because CopyDivision merges item maintenance's overflow before it reads
  // INDEX.
  EXPECT_NE(keys.find("NEW1/02/"), std::string::npos) << keys;
}

TEST(Zqmd, ADivisionCopiedIntoItselfGetsNothing) {
  TestStation st;
  write_data(st);
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  // Both prompts are left at the proposed 01, so each key looked for in the target exists already.
  run_zqmd_on(st, "{Enter}{Enter}Y");
  EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
  // The copy step opens INVOVER even when it has nothing to copy, so this checks that the merge
  // step removes it.
  EXPECT_FALSE(st.fs().exists(st.data_file("INVOVER.RND")));
}

TEST(Zqmd, ItemMaintenancesOverflowIsMergedFirstAndCountsAsThere) {
  TestStation st;
  write_data(st);
  // Added by item maintenance, not yet merged: F in 01, and A's copy in 02 made by hand.
  std::vector<ItemRecord> items = {item("A", "01"), item("B", "01", "VA"), item("C", "01"), item("D", "01"),
                                   item("E", "01"), item("E", "02"), item("Z", "02"), item("F", "01"), item("A", "02")};
  // Record 4 is the deleted item again, as in write_data.
  items[2].product_code = kDeletedProductCode;
  write_items(st, items);
  // F and A/02 are records 9 and 10, known only to the overflow. F must be copied although INDEX
  // lacks it, and A must not, because its 02 key counts as existing.
  write_host_file(st.data_file("INOVER.RND"), index_bytes({entry("F", "01", 9), entry("A", "02", 10)}));
  run_zqmd_on(st, kCopyKeys);
  // The dead A/02 and D/01 are gone, unlike in the first test: merging item maintenance's overflow
  // drops them, while the merge of the copies takes INDEX as it stands.
  EXPECT_EQ(keys_of(read_host_file(st.data_file("INDEX.RND"))),
            "*@*@*@*@*@*@/01/4 A/01/2 A/02/10 B/01/3 B/02/11 E/01/6 E/02/7 F/01/9 F/02/12 VA/01/3 Z/02/8 ");
  EXPECT_EQ(decode_inventory_header(read_host_file(st.data_file("INVENTOR.RND"))).item_count, 11);
}

TEST(Zqmd, RefusesWithOneDivisionOrACentralWarehouse) {
  struct Case {
    std::vector<std::string> divisions;
    std::string central;  // the header's central division under a central warehouse; empty: none
    std::string message;
  };
  // One division listed twice, none at all, a central division that is set up, and one that is
  // not. The last is caught before the prompts, the other three at the first prompt.
  for (const Case& c : {Case{{"01", "01"}, "", "Cannot run this program with one division or with a central"},
                        Case{{}, "", "Cannot run this program with one division or with a central"},
                        Case{{"01", "02"}, "01", "Cannot run this program with one division or with a central"},
                        Case{{"01", "02"}, "09", "Your central division is not setup"}}) {
    TestStation st;
    write_data(st);
    write_sysparam(st, c.divisions);
    if (!c.central.empty()) {
      std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
      // The central division is in bytes 2 and 3 of the header, right behind the two bytes of the
      // count.
      inv.replace(2, 2, c.central);
      write_host_file(st.data_file("INVENTOR.RND"), inv);
    }
    const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
    const std::string index = read_host_file(st.data_file("INDEX.RND"));
    ContextBlock cb = block();
    if (!c.central.empty()) cb.central_warehouse = "Y";
    // The message waits for its key; then the program leaves.
    st.type(" ");
    const RunResult res = run_program(st, cb, "ZQMD", run_zqmd);
    EXPECT_EQ(res.target, "ZQTL") << c.message;
    bool shown = false;
    // The message is gone by the time the program has left, so the screens shown during the run
    // are searched, not the final one.
    for (const auto& s : st.screen_mem.shown())
      for (int row = 22; row <= 25; ++row) shown = shown || s.row_text(row).find(c.message) != std::string::npos;
    EXPECT_TRUE(shown) << c.message;
    EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
    EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
  }
}

TEST(Zqmd, ExitAtAPromptAndNoToTheQuestionChangeNothing) {
  // Exit at the first prompt, exit at the second, and N at the confirmation, which leads back to
  // the first prompt for the exit.
  for (const char* keys : {"{F10}", "{Enter}{F10}", "{Enter}{Tab}02{Enter}N{F10}"}) {
    TestStation st;
    write_data(st);
    const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
    const RunResult res = run_zqmd_on(st, keys);
    EXPECT_EQ(res.target, "ZQTL") << keys;
    EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv) << keys;
    // Keys left over would mean that the program left earlier than the case intends.
    EXPECT_EQ(st.keyboard.pending(), 0u) << keys;
  }
}

// ZQMD on a station that ends the process just before its k-th write (0: none).
int zqmd_in_child(const TestStation& st, int k) {
  // The stop ends the whole process, so the run needs a child of its own. The files it has written
  // so far stay for the parent to examine.
  return RunInChildProcess([&] {
    FaultStation fs(st);
    if (k > 0) fs.fault.stop_before_write(k);
    run_zqmd_on(fs, kCopyKeys);
  });
}

TEST(ZqmdStops, ARunStoppedAtAnyWriteIsCompletedByTheNextWithEveryItemCopiedOnce) {
  TestStation done;
  write_data(done);
  int writes = 0;
  {
    // An undisturbed run gives the number of writes to try and the final files to compare with.
    FaultStation fs(done);
    run_zqmd_on(fs, kCopyKeys);
    writes = fs.fault.writes();
  }
  ASSERT_GE(writes, 9);  // four a copy, the work copy
  const std::string inv = read_host_file(done.data_file("INVENTOR.RND"));
  const std::string index = read_host_file(done.data_file("INDEX.RND"));

  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    TestStation st;
    write_data(st);
    // The exit code shows that the run really ended at the planned write and did not finish or
    // fail in some other way.
    ASSERT_EQ(zqmd_in_child(st, k), FaultFileSystem::kStopExitCode);
    // No count above its records, and INDEX whole: the old one or the merged one.
    const std::string inv_now = read_host_file(st.data_file("INVENTOR.RND"));
    const int records = static_cast<int>(inv_now.size() / kItemRecordLength);
    const int count = decode_inventory_header(inv_now).item_count;
    // count + 1 is the header and the counted items. count + 2 is a stop between the write of an
    // item and that of INVENTOR's count, which leaves one record uncounted.
    EXPECT_TRUE(count + 1 == records || count + 2 == records) << count << " " << records;
    const std::string index_now = read_host_file(st.data_file("INDEX.RND"));
    // A second set of untouched data supplies the old INDEX for the comparison.
    TestStation fresh;
    write_data(fresh);
    EXPECT_TRUE(index_now == read_host_file(fresh.data_file("INDEX.RND")) || index_now == index);

    run_zqmd_on(st, kCopyKeys);
    // Equal bytes mean more than equal content: the second run must give the copies the same
    // record numbers in the same order, with none missing and none double.
    EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
    EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
    EXPECT_FALSE(st.fs().exists(st.data_file("INVOVER.RND")));
    // The work copy of INDEX must not be left behind, even if the first run stopped between
    // writing it and putting it in place.
    EXPECT_FALSE(st.fs().exists(st.data_file("INDEX.NEW")));
  }
}

}  // namespace
}  // namespace cvx
