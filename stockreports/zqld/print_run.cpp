// The ledger's print run: the page heading, the record filter, and the three walks (item chains
// in product-index order, customer chains in customer-code order, vendor chains in vendor-code
// order), each group's passing records gathered in the work file and sorted there.
#include <algorithm>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"
#include "lib/data/index_search.h"
#include "lib/data/other_files.h"
#include "lib/base/screen_flush.h"
#include "lib/frame/frame.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/screen/date_entry.h"
#include "stockreports/zqld/zqld.h"

namespace cvx::zqld {

namespace {

constexpr int kProgressRow = 23;
// First blank inside each pair of brackets that print_details draws on this row. That text starts
// at column 8 and its first "[" is the 19th character, so it stands in column 26 and the customer
// code goes to 27. Changing the text means recounting all three.
constexpr int kCustomerField = 27, kVendorField = 43, kProductField = 60;
// Key lengths in the work file, named after the print order and not after the content: in product
// order the key is the 6-character party code, in customer or vendor order it is the product code
// (12) plus the division (2).
constexpr size_t kProductKey = 6, kPartyKey = 14;

// Drops trailing blanks; a string of blanks gives an empty one, leading blanks stay.
std::string trimmed(const std::string& s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The history record number stands directly behind the key, at offset 6 or 14. print_group reads
// it back from the same offset, so the key passed in must have exactly the length of kProductKey
// or kPartyKey.
std::string work_record(const std::string& key, int32_t record) {
  std::string rec(kWorkRecordLength, ' ');
  codec::put_text(rec, 0, key.size(), key);
  codec::put_i32(rec, key.size(), record);
  return rec;
}

// The two column heading lines of each order (132 columns).
const char* const kProductHeading[2] = {
    "P r o d u c t /                               Transaction   Date      Inv.    Srp  Quantity      Price     Landed   Purchase    Disc",
    "C u s t o m e r                               Type                    Number                                 Cost       Cost       %"};
const char* const kCustomerHeading =
    "C u s t o m e r /                             Transaction   Date      Inv.    Srp  Quantity      Price     Landed   Purchase    Disc";
const char* const kVendorHeading =
    "V e n d o r /                                 Transaction   Date      Inv.    Srp  Quantity      Price     Landed   Purchase    Disc";
const char* const kPartySecondHeading =
    "P r o d u c t                                 Type                    Number                                 Cost       Cost       %";

}  // namespace

// Padding to the field's full width wipes what a longer code left there before.
void Ledger::show_progress(int column, int width, const std::string& text) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kProgressRow, column);
  s.print(PadRight(text, width));
}

// A group or detail line: counted, and the page heading right after the line that crossed the limit.
void Ledger::end_counted_line() {
  print_line();
  // With a page length of 66, the heading follows the line that brings the count to 61. A break
  // can therefore fall inside a group, whose group line is not repeated on the new page.
  if (line_count > cb.page_length - 6) print_page_heading();
}

// Ends with the plain print_line, so the notice does not bring on a page heading the way a detail
// line can.
void Ledger::print_cancel_line() {
  print_at(52, kCancelledLine);
  print_line();
}

void Ledger::print_heading_lines() {
  print_text(trimmed(cb.company_name));
  print_at(125, FormatMask("Page ###", page));
  print_line();
  print_text(DottedDate(cb.accounting_date));
  print_title("Inventory Transactions Ledger");
  print_title(FormatReportDate(sel.start_date) + " - " + FormatReportDate(sel.stop_date));
  print_title(sel.sort == "C" ? "(Sorted by customer)" : sel.sort == "V" ? "(Sorted by vendor)" : "(Sorted by product)");
  print_line();
  if (sel.sort == "P") {
    print_line(kProductHeading[0]);
    print_line(kProductHeading[1]);
  } else {
    print_line(sel.sort == "C" ? kCustomerHeading : kVendorHeading);
    print_line(kPartySecondHeading);
  }
  print_line(std::string(kReportLineWidth, '-'));
  print_line();
  // The company line, three titles, a blank, two column headings, the dashes and a blank make
  // nine. The count is set outright, so adding or removing a heading line means changing this
  // number too, or the page limit in end_counted_line shifts.
  line_count = 9;
}

// Tests one history record against the selections. The division, item range and dates count in
// each order; the party ranges and the salesrep count just in the order they belong to, so their
// values are ignored in the others.
bool Ledger::passes(const ItemTransactionRecord& t, const Item& item) const {
  // With vendor_alias_on, an index entry whose code is not the item's own product code fails. Two
  // entries that lead to the same item would otherwise each print its whole history chain in
  // walk_products.
  if (vendor_alias_on && item.found && PadRight(item.entry_code, 12) != PadRight(item.rec.product_code, 12)) return false;
  if (sel.division != kAll && t.division != sel.division) return false;
  // Codes are padded to the width of the range limits, since a shorter string compares lower than
  // the same code with blanks behind it. Both ends of each range are included.
  const std::string code = PadRight(t.product_code, 12);
  if (code < sel.start_code || code > sel.stop_code) return false;
  const std::string party = PadRight(t.party_code, 6);
  if (sel.sort == "C" && (party < sel.start_customer || party > sel.stop_customer)) return false;
  if (sel.sort == "V" && (party < sel.start_vendor || party > sel.stop_vendor)) return false;
  if (t.posting_date < sel.start_date || t.posting_date > sel.stop_date) return false;
  if (sel.sort == "C" && sel.salesrep != kAll && PadRight(t.salesrep_code, 3) != sel.salesrep) return false;
  // An item not looked up, or not found, passes: its line is taken as the selection itself.
  return !item.found || ProductLineMatches(sel.product_line, item.rec.product_line);
}

// Finds the item behind a history record for the product line test in passes. Code "NON", a code
// missing from the index and an entry without an item record all return found = false, which lets
// the record through that test.
Ledger::Item Ledger::look_up_item(const ItemTransactionRecord& t) {
  Item item;
  if (trimmed(t.product_code) == "NON") return item;
  const std::string code = PadRight(t.product_code, 12);
  // With a central warehouse the 12-character code alone is searched; otherwise the division
  // belongs to the key, which is then 14 characters long.
  const IndexSearchResult s = cb.central_warehouse == "Y"
                                  ? FindIndexEntry(r, {12, 2, index_count, kIndex, code})
                                  : FindIndexEntry(r, {14, 0, index_count, kIndex, code + PadRight(t.division, 2)});
  if (!s.found) return item;
  // The search result is already a record number of the index file, so nothing is added here,
  // unlike the entry numbers in walk_products.
  const IndexEntry e = decode_index_entry(r.files().read(kIndex, s.record_number));
  if (e.item_record < 1) return item;
  item.found = true;
  item.entry_code = e.key_code;
  item.rec = decode_item_record(r.files().read(kInventory, e.item_record));
  return item;
}

void Ledger::print_detail_line(const ItemTransactionRecord& t, const std::string& first_part) {
  print_at(kColumns[0] + 4, first_part);
  print_at(kColumns[1], TypeName(t.trans_type));
  print_at(kColumns[2], DottedDate(t.posting_date));
  // Vendor order shows the vendor's reference in the invoice number column.
  print_at(kColumns[3], sel.sort == "V" ? t.vendor_reference : t.invoice_number);
  print_at(kColumns[4], t.salesrep_code);
  print_at(kColumns[5], FormatMask("#####.##", t.quantity));
  print_at(kColumns[6], FormatMask("######.##", t.price));
  print_at(kColumns[7], FormatMask("######.##", t.unit_cost));
  print_at(kColumns[8], FormatMask("######.##", t.purchase_cost));
  print_at(kColumns[9], FormatMask("###.##", t.discount_percent));
  end_counted_line();
}

// The n work records sorted on their key, each printed from its INBKET record under the group line.
void Ledger::print_group(int n, const Item* product) {
  FileTable& f = r.files();
  // The pointer also selects the order: an item means product order, null means customer or vendor
  // order. Key length, progress field and both line layouts follow from it.
  const bool product_order = product != nullptr;
  // Sorts just the first n records on the key from its first character. Records that a larger
  // earlier group left behind them stay in the file but are not read.
  SortIndexFile(r, 1, static_cast<int>(product_order ? kProductKey : kPartyKey), n, kWorkFile,
                static_cast<int>(kWorkRecordLength));
  for (int i = 1; i <= n; ++i) {
    const std::string w = f.read(kWorkFile, i);
    const int32_t k = codec::get_i32(w, product_order ? kProductKey : kPartyKey);
    const ItemTransactionRecord t = decode_item_transaction_record(f.read(kHistory, k));
    if (product_order) show_progress(kProductField, 12, t.product_code);
    else show_progress(sel.sort == "C" ? kCustomerField : kVendorField, 6, t.party_code);
    // The group line is built from the first record after sorting, so a group without passing
    // records prints nothing at all. In party order the name comes from that history record and
    // not from the customer or vendor file.
    if (i == 1) {
      print_at(kColumns[0], product_order ? trimmed(t.product_code) + " (" + t.division + ") - " +
                                                trimmed(product->rec.description)
                                          : trimmed(t.party_code) + " - " + trimmed(t.entry_text));
      end_counted_line();
    }
    print_detail_line(t, product_order ? trimmed(t.party_code) + " - " + trimmed(t.entry_text)
                                       : trimmed(t.product_code) + " (" + t.division + ")");
  }
  if (n > 0) print_line();
}

// Takes the index entries in file order, which gives the groups their order, and gathers, sorts
// and prints one item at a time. Esc is looked at between items, so a group once begun is printed
// to its end.
void Ledger::walk_products() {
  FileTable& f = r.files();
  for (int e = 1; e <= index_count; ++e) {
    if (poll_cancel()) {
      print_cancel_line();
      return;
    }
    // Entry e lies in record e + 1 of the index file.
    const IndexEntry entry = decode_index_entry(f.read(kIndex, e + 1));
    if (entry.item_record < 1) continue;
    Item item;
    // The item is already at hand from the index, so it is filled in here without look_up_item. It
    // has to be marked found, or passes would skip both the alias test and the product line test.
    item.found = true;
    item.entry_code = entry.key_code;
    item.rec = decode_item_record(f.read(kInventory, entry.item_record));
    int n = 0;
    WalkItemHistory(r, kHistory, item.rec.history_first, [&](int32_t k, const ItemTransactionRecord& t) {
      if (!passes(t, item)) return true;
      show_progress(kProductField, 12, t.product_code);
      // n is raised before the write: each group starts again at work record 1, over the records
      // of the group before.
      f.write(kWorkFile, ++n, work_record(PadRight(t.party_code, 6), k));
      return true;
    });
    print_group(n, &item);
  }
}

// Steps through the customers or vendors in rising code order and prints each one's history chain
// as a group. Customers come from the index file and the overflow list merged, vendors from their
// index alone.
void Ledger::walk_parties(bool customers) {
  // Set by the prompts when no live customer or vendor was found for one end of the range; the
  // codes in sel are blanks then and no range to walk.
  if (customers ? sel.customers_empty : sel.vendors_empty) return;
  FileTable& f = r.files();
  StepInput steps;
  steps.key_length = 6;
  StepPositions pos;
  if (customers) {
    steps.file_number = kCustomerIndex;
    steps.index_list = &overflow_list;
    steps.file_count = customer_index_count;
    steps.list_count = overflow_count;
    // Whole entry numbers: the walk starts at the start customer's own entries.
    if (customer_index_count > 0) {
      // The position is that of the entry before the wanted one, as the walk first steps upward.
      // If the start customer is in file record 5, it is entry 4, and the position becomes 5 - 2 =
      // 3.
      const IndexSearchResult s = FindIndexEntry(r, {6, 0, customer_index_count, kCustomerIndex, sel.start_customer});
      const int32_t below = s.found ? s.record_number - 2 : std::max<int32_t>(s.record_number - 1, 0);
      pos.file_position = static_cast<float>(std::max<int32_t>(below, 0));
    }
    // Counts the overflow codes below the start, which is the position just before the first one
    // wanted: with codes A, C and F and a start of C it is 1. This relies on the list being in
    // code order.
    pos.list_position = static_cast<float>(std::count_if(overflow_list.begin(), overflow_list.end(), [&](const std::string& el) {
      return el.substr(0, 6) < sel.start_customer;
    }));
  } else {
    // The vendor walk keeps its initial position and steps through vendors below the start as
    // well; passes rejects their records by the vendor range, so they print no group.
    steps.file_number = kVendorIndex;
    steps.file_count = vendor_index_count;
  }
  const std::string& stop = customers ? sel.stop_customer : sel.stop_vendor;
  std::string last_printed;
  for (;;) {
    if (poll_cancel()) {
      print_cancel_line();
      return;
    }
    const StepResult s = StepToHigherKey(r, steps, pos);
    if (!s.from_file && !s.from_list) return;
    const std::string key = PadRight(s.key, 6);
    // Keys come in rising order, so the first one past the stop ends the walk.
    if (key > stop) return;
    // A customer in ARINDEX and in AROVER comes twice from the merged walk: printed once.
    if (key == last_printed || s.record_pointer < 1) continue;
    int32_t first = 0;
    if (customers) {
      const CustomerRecord c = decode_customer_record(f.read(kCustomers, s.record_pointer));
      if (c.deleted()) continue;
      first = c.history_first;
    } else {
      const VendorRecord v = decode_vendor_record(f.read(kVendors, s.record_pointer));
      if (v.deleted()) continue;
      first = v.history_first;
    }
    // Set after the pointer and deletion tests, so an entry that leads nowhere or to a deleted
    // record does not hide a live second entry with the same code.
    last_printed = key;
    int n = 0;
    WalkPartyHistory(r, kHistory, first, [&](int32_t k, const ItemTransactionRecord& t) {
      // A party's chain holds many products, so the item is looked up anew for each record.
      if (!passes(t, look_up_item(t))) return true;
      show_progress(customers ? kCustomerField : kVendorField, 6, t.party_code);
      // 12 + 2 characters, the length print_group expects as kPartyKey.
      f.write(kWorkFile, ++n, work_record(PadRight(t.product_code, 12) + PadRight(t.division, 2), k));
      return true;
    });
    print_group(n, nullptr);
  }
}

void Ledger::print_details() {
  make_printer_code_negative(cb);
  // Condensed print goes on before the first heading and off after the last page has been
  // advanced, so the whole report has one character width.
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_on);
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kProgressRow, 8);
  s.print("Printing Customer [      ] Vendor [      ] Product [            ]");
  clear_row(24);
  s.locate(24, 1);
  s.print(CenteredText(r, "Press <esc> to halt printing."));
  s.color_fg(cb.colour_text);
  flush_screen_now(r);

  // Printed before any record is looked for, so a selection that matches nothing still yields a
  // page with its heading.
  print_page_heading();
  if (sel.sort == "C") walk_parties(true);
  else if (sel.sort == "V") walk_parties(false);
  else walk_products();

  // Takes the counter the call wants beside line_count, so the ledger's own page number is not
  // passed in.
  int throwaway = 0;
  AdvanceToNewPage(r, throwaway, line_count);
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_off);
  clear_row(24, 1, 24);
}

}  // namespace cvx::zqld
