/*
 * Two full-screen jobs over the inventory item file and its index: one zeroes chosen amounts in
 * the items, the other walks a selected range of items and lets the user revise chosen fields.
 * Both open the files through open_index and take their yes or no answers from AskFieldChoices.
 * Index entries lie in records 2 to count + 1 and lead to item records by number, so both jobs go
 * through the index and not through the item file itself. The reset checks its counts and pointers
 * before it writes, clears each item, and deletes the history, sales or serial files last. The
 * revision asks for the range, then offers, edits and saves one item at a time. Item changes go
 * through ChangeItemRecord, which works on a fresh copy of the record, so that postings made at
 * other stations meanwhile are kept.
 */
#include "utilities/zqtl/resets.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/item_records.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/serial_site.h"
#include "lib/mask.h"
#include "lib/reporting/product_line_editor.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"
#include "utilities/zqtl/zqtl_files.h"

namespace cvx::zqtl {

namespace {

// The files a reset deletes, held from before the pass until they are gone.
constexpr int kHeldSalesFile[3] = {15, 16, 17};
// Up to five held files can be open in one run, so these numbers must differ from each other and
// from the three sales files above.
constexpr int kHeldHistoryFile = 18;
constexpr int kHeldSerialFile = 19;

// The byte offset of an item field by its name, so that no offset is written out by hand here.
constexpr size_t off(const char* field) { return field_spec(kItemRecordFields, field).offset; }

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

// An empty code matches nothing. An edit can end with no exit key, and that empty string would
// otherwise equal a key code that is not set.
bool is_key(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

// Takes a string and not a character, because a frame symbol may be longer than one byte. With n
// at zero or below the result is empty.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Strips spaces only; text made of nothing but spaces comes back empty.
std::string trim_left(const std::string& s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// True for an empty string as well as for spaces alone.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Reads the leading number and ignores what follows it: "12 " gives 12, while blank text or
// letters give 0.
double number_of(const std::string& text) { return std::strtod(trim_left(text).c_str(), nullptr); }

void clear_row(Run& r, int row) { put(r, row, 1, std::string(80, ' ')); }

// The product index of the jobs under ZQTL's numbers; INOVER merged into INDEX first.
ProductIndex open_index(Run& r) {
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  r.files().open(kInventoryFile, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  OpenProductIndex(r, px);
  // Both jobs step through the index file alone, so entries still waiting in the overflow file
  // would be passed over without this merge.
  MergeOverflowFirst(r, px);
  return px;
}

// The number of entries, not counting record 1. An empty file is answered with 0 before its count
// would be read. A count of n means that the entries lie in records 2 to n + 1.
int index_count_now(Run& r) {
  if (r.files().records_in_file(kIndexFile) == 0) return 0;
  return r.files().checked_count(kIndexFile, FileTable::CountRule::AtMost);
}

}  // namespace

// Runs the questions as a form: the answers can be gone through again until the user confirms them
// or gives up. Question k stands in row first_row + k - 1 and its answer at index k - 1. The
// caller has printed the question texts itself; only the answer column is drawn here.
FieldChoices AskFieldChoices(Run& r, int count, int first_row, int answer_column) {
  ContextBlock& cb = r.cb;
  FieldChoices c;
  // Each question starts at "N", so one that the user never reaches stays unchosen. A negative
  // count is treated as 0.
  c.answers.assign(static_cast<size_t>(std::max(count, 0)), "N");
  r.scr().color_fg(cb.colour_text);
  for (int k = 1; k <= count; ++k) put(r, first_row + k - 1, answer_column, "No ");
  for (;;) {
    int k = 1;
    while (k >= 1 && k <= count) {
      std::string& answer = c.answers[static_cast<size_t>(k - 1)];
      const int row = first_row + k - 1;
      put(r, row, answer_column, "   ");
      EditFieldIn in;
      in.row = row;
      in.column = answer_column;
      in.length = 1;
      in.upper_case = -1;
      in.yes_no = -1;
      in.exit_mode = -1;
      in.display_width = 1;
      in.value = answer;
      const EditFieldOut out = EditField(r, in);
      // Anything that does not begin with "Y", an empty value included, counts as "N".
      answer = out.value.substr(0, 1) == "Y" ? "Y" : "N";
      r.scr().color_fg(cb.colour_text);
      put(r, row, answer_column, answer == "Y" ? "Yes" : "No ");
      const std::string& key = out.exit_key;
      // The exit key ends the round of questions, not the job. The answer just given is already
      // stored, and the confirmation below still follows.
      if (is_key(key, cb.key_exit)) break;
      if (is_key(key, cb.key_up))
        k = std::max(k - 1, 1);
      else if (is_key(key, cb.key_first_field))
        k = 1;
      else if (is_key(key, cb.key_last_field))
        k = count;
      else
        ++k;
    }
    std::string answer;
    int column = 0;
    AskYesNo(r, "Is the above correct", 24, column, 1, answer, cb.colour_message);
    if (answer == "Y") {
      c.confirmation = "Y";
      break;
    }
    // Reached when the answers were not confirmed. "Y" here starts again at the first question
    // with the earlier answers kept; anything else ends with confirmation "N".
    column = 0;
    AskYesNo(r, "Do you want to continue", 24, column, 1, answer, cb.colour_message);
    if (answer != "Y") {
      c.confirmation = "N";
      break;
    }
  }
  // Set from the answers alone, even when the user backed out; callers decide by run_job().
  for (const std::string& a : c.answers)
    if (a == "Y") c.any_yes = true;
  return c;
}

// ---------------------------------------------------------------------------------------------
// Entry 4: amounts reset to zero.

namespace {

// The numbers start at 1 and tie three tables together: the question texts (at number - 1), the
// answers (at number - 1) and kClearedBy (at the number itself). The three sales years must stay
// consecutive, since the code reaches them as kSalesYear1 + y.
enum Question {
  kQuantityOnHand = 1,
  kCommitted,
  kBackOrders,
  kOnOrder,
  kCosts,
  kPrices,
  kSalesYear1,
  kSalesYear2,
  kSalesYear3,
  kTransactions,
  kSerials,
  kQuestionCount = kSerials
};

// The item fields each question clears, by its number; all are numbers, whose 0 is all zero bytes.
const std::vector<const char*> kClearedBy[kQuestionCount + 1] = {
    {},
    {"qty_1", "qty_2"},
    {"qty_committed"},
    {"qty_back_ordered"},
    {"qty_on_order"},
    {"cost_1", "cost_2"},
    {"list_price", "price_1", "price_2", "price_3", "price_4", "qty_break_1", "qty_break_2", "qty_break_3",
     "qty_break_4"},
    {"sales_rec_year1"},
    {"sales_rec_year2"},
    {"sales_rec_year3"},
    {"history_first", "history_last"},
    {"serial_first"},
};

// Clears the chosen fields of one item record in place, and its reserved count whatever the
// answers; every other byte stays. True when any byte changed.
bool reset_item(std::string& rec, const std::vector<std::string>& answers) {
  // The copy is what the result is judged by: an item whose chosen fields and reserved count were
  // zero already gives false.
  const std::string before = rec;
  auto clear = [&](const char* name) {
    const FieldSpec f = field_spec(kItemRecordFields, name);
    // Exactly as many bytes go in as come out, so the record keeps its length and the later fields
    // keep their offsets.
    rec.replace(f.offset, f.width, f.width, '\0');
  };
  for (int q = 1; q <= kQuestionCount; ++q)
    if (answers[static_cast<size_t>(q - 1)] == "Y")
      for (const char* name : kClearedBy[q]) clear(name);
  clear("reserved_count");
  return rec != before;
}

// A file opened for deletion, under its number in the file table. Whether it was there beforehand
// decides at the end of the job between deleting it and merely closing it.
struct HeldFile {
  int number = 0;
  bool existed = false;  // before the job opened it
};

// The chain heads of every customer or vendor record, deleted ones included, each record read and
// written under the file's lock.
void clear_party_heads(Run& r, int n, int32_t count, size_t first_offset, size_t last_offset, int code_column) {
  FileTable& ft = r.files();
  // Record 1 is not a party record, so a count of 3 means records 2, 3 and 4. A count of 0 skips
  // the loop.
  for (int32_t k = 2; k <= count + 1; ++k) {
    // The lock lasts for one pass of the loop: nothing can change the record between its read and
    // its write, and other stations get their turn between two records.
    ScopedFileLock lock(r, n);
    std::string rec = ft.read(n, k);
    put(r, 22, code_column, codec::get_text(rec, 0, 6));
    flush_screen_throttled(r);
    // A record with both heads at zero already needs no write.
    if (codec::get_i32(rec, first_offset) == 0 && codec::get_i32(rec, last_offset) == 0) continue;
    codec::put_i32(rec, first_offset, 0);
    codec::put_i32(rec, last_offset, 0);
    ft.write(n, k, rec);
  }
}

// Works as index_count_now does: an empty file gives 0 without its count being read.
int32_t party_count(Run& r, int n) {
  return r.files().records_in_file(n) == 0 ? 0 : r.files().checked_count(n, FileTable::CountRule::AtMost);
}

}  // namespace

// Asks first, then opens and holds the files, checks them, clears the items and the party records,
// and deletes the held files at the end. The order matters: up to the checks an abandoned or
// stopped run has cleared nothing, and a file may go only after the heads that lead into it are
// zero.
void ResetInventoryAmounts(Run& r) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  FileTable& ft = r.files();
  std::string year_code[3];
  // The first two characters of a year's label serve both in the question text and in the file
  // name: a label that begins with 97 leads to INSALE97.
  for (int y = 0; y < 3; ++y) year_code[y] = cb.sales_year_labels[static_cast<size_t>(y)].substr(0, 2);

  s.color(cb.colour_text, cb.colour_background);
  s.cls();
  DrawScreenFrame(r, 1, 21);
  s.color_fg(cb.colour_text);
  put(r, 3, 20, "Reset selected inventory amounts to zero");
  put(r, 4, 20, repeat(cb.box3_chars[1], 40));
  put(r, 6, 4, "This routine resets selected amounts to zero for all inventory items");
  put(r, 7, 4, "belonging to all divisions.");
  put(r, 8, 4, "Please ensure no one is using the system while the program is running.");
  // The order must follow enum Question. Text q is printed in row 10 + q and AskFieldChoices puts
  // its answer in the same row, so a moved line would make the user clear the wrong field.
  const std::string questions[kQuestionCount] = {
      "Reset quantity on hand?",
      "Reset committed?",
      "Reset back orders?",
      "Reset on order?",
      "Reset costs?",
      "Reset list price and all price levels?",
      "Reset sales analysis for " + year_code[0] + "?",
      "Reset sales analysis for " + year_code[1] + "?",
      "Reset sales analysis for " + year_code[2] + "?",
      "Reset inventory transactions?",
      "Reset serial inventory?",
  };
  for (int q = 0; q < kQuestionCount; ++q) put(r, 10 + q, 20, questions[q]);

  const FieldChoices c = AskFieldChoices(r, kQuestionCount, 10, 60);
  // No file has been opened yet, so leaving here needs no closing.
  if (!c.run_job()) return;
  // Takes a number of enum Question, which starts at 1, while the answers start at 0.
  auto chosen = [&](int q) { return c.answers[static_cast<size_t>(q - 1)] == "Y"; };

  // The codes become part of file names, so they are checked before any file is opened, and only
  // for the years that were chosen.
  std::vector<std::string> file_codes;
  for (int y = 0; y < 3; ++y)
    if (chosen(kSalesYear1 + y)) file_codes.push_back(year_code[y]);
  if (!FileNameCodesUsable(r, file_codes)) return;

  s.color_fg(cb.colour_text);
  // The bracket opens in column 46, so the pass below prints the twelve places of the item key
  // from column 47.
  put(r, 22, 20, "Working on inventory item [            ]");
  flush_screen_now(r);
  ProductIndex px = open_index(r);

  // What is deleted is held from now on: no posting can link records into it behind heads that
  // the pass has not cleared yet.
  std::vector<HeldFile> held;
  auto hold = [&](int n, const std::string& name, size_t len, int count_bytes) {
    HeldFile h;
    h.number = n;
    // Must be asked before the open, which can itself create the file; afterwards the answer would
    // be yes in either case.
    h.existed = r.st.fs().exists(r.st.host_path(DataFileName(cb, name)));
    OpenForBulkJob(r, n, name, len, count_bytes);
    held.push_back(h);
  };
  for (int y = 0; y < 3; ++y)
    if (chosen(kSalesYear1 + y)) hold(kHeldSalesFile[y], "INSALE" + year_code[y], kSalesRecordLength, 2);
  if (chosen(kTransactions)) hold(kHeldHistoryFile, "INBKET", kHistoryRecordLength, 4);
  // The length of a serial record depends on the form the site uses, so it is worked out and not
  // fixed.
  if (chosen(kSerials)) hold(kHeldSerialFile, "INSERIAL", SerialRecordLength(SiteSerialForm(r)), 4);

  // Every count and pointer is checked before the first write.
  const int count = index_count_now(r);
  // The whole index is read into memory at once, and both loops below use this copy: the entries
  // that are checked are the very ones the pass then follows.
  const std::string entries = count > 0 ? ft.read_block(kIndexFile, 2, count) : std::string();
  const int32_t items_in_file = ft.records_in_file(kInventoryFile);
  for (int i = 0; i < count; ++i) {
    const IndexEntry e = decode_index_entry(std::string_view(entries).substr(i * kIndexRecordLength, kIndexRecordLength));
    // Entry i + 1 lies in record i + 2. A pointer of zero or below gets through here and is
    // skipped in the pass.
    if (e.item_record > items_in_file)
      StopOnDamagedFile(r, kIndexFile, "entry " + std::to_string(i + 1) + " points past the item file");
  }
  // Both stay 0 unless transactions are reset. The two files are counted here, ahead of the item
  // pass, because their records are rewritten later in the same run.
  int32_t customers = 0, vendors = 0;
  if (chosen(kTransactions)) {
    OpenOtherFile(r, kCustomerFile, OtherFile::Customers);
    customers = party_count(r, kCustomerFile);
    OpenOtherFile(r, kVendorFile, OtherFile::Vendors);
    vendors = party_count(r, kVendorFile);
  }

  // Once it runs the job asks nothing more: a hang-up meanwhile waits for its end.
  HeldStep whole_job(r);
  // Counts the entries that lead to an item, alias keys included. While it is 0 no file that
  // existed before is deleted.
  int live = 0;
  for (int i = 0; i < count; ++i) {
    const IndexEntry e = decode_index_entry(std::string_view(entries).substr(i * kIndexRecordLength, kIndexRecordLength));
    // An entry without a positive pointer leads to no item.
    if (e.item_record <= 0) continue;
    ++live;
    s.color_fg(cb.colour_text);
    put(r, 22, 47, e.key_code);
    flush_screen_throttled(r);
    bool alias = false;
    // Each item read again under the lock, for that record alone: a posting at another station
    // meanwhile keeps its quantities.
    ChangeItemRecord(r, kInventoryFile, e.item_record, [&](std::string& rec) {
      // An alias key, or a key left on a deleted item: its item is reset under its own key.
      if (codec::get_text(rec, 0, 12) != e.key_code) {
        // Noted for the bell below. Returning false leaves this record as it is, which keeps an
        // item with two keys from being handled twice.
        alias = true;
        return false;
      }
      return reset_item(rec, c.answers);
    });
    // Rung after ChangeItemRecord has returned, so that the signal is no part of the work done
    // under the record's lock.
    if (alias) r.kb().bell();
  }

  if (chosen(kTransactions)) {
    // The whole progress line goes: the item line starts at column 20.
    put(r, 22, 20, std::string(55, ' '));
    // The bracket falls in column 45 here and in column 44 on the vendor line, hence the code
    // columns 46 and 45 passed on below.
    put(r, 22, 25, "Working on customer [      ]");
    clear_party_heads(r, kCustomerFile, customers, field_spec(kCustomerRecordFields, "history_first").offset,
                      field_spec(kCustomerRecordFields, "history_last").offset, 46);
    ft.close(kCustomerFile);
    put(r, 22, 20, std::string(55, ' '));
    put(r, 22, 26, "Working on vendor [      ]");
    clear_party_heads(r, kVendorFile, vendors, field_spec(kVendorRecordFields, "history_first").offset,
                      field_spec(kVendorRecordFields, "history_last").offset, 45);
    ft.close(kVendorFile);
  }

  // Last, when no item points into them any more. A job that met no item deletes nothing (a file
  // that only its opening made goes again).
  for (const HeldFile& h : held) {
    // With at least one live entry each held file goes. With none, a file that was there before is
    // only closed, and one that this run created is deleted again.
    if (live > 0 || !h.existed)
      DeleteHeldFile(r, h.number);
    else
      ft.close(h.number);
  }
  r.kb().bell();
  r.kb().bell();
  CloseProgramFiles(r);
}

// ---------------------------------------------------------------------------------------------
// Entry 5: item fields revised over a selection.

namespace {

// A field's number is also its place in kReviseFields and kTextFieldName, its label's place plus
// one, and its screen row minus 4. A new or moved field has to be changed in all of these.
enum ReviseField {
  kDescription = 1,
  kProductType,
  kProductLine,
  kUnitOfMeasure,
  kBinLocation,
  kSubstitute,
  kStockQuantity,
  kVendorCode,
  kVendorProductCode,
  kLeadTime,
  kMinimumStock,
  kOrderQuantity,
  kAverageCost,
  kTaxFlag1,
  kTaxFlag2,
  kReviseFieldCount = kTaxFlag2
};

// The frame's divider stands in column 32, so this lies inside the right-hand part. The yes or no
// answers and later the values themselves use the same column.
constexpr int kValueColumn = 34;

// Field k is shown in row 4 + k, so the description stands in row 5. The empty kind is what marks
// a field as text; is_text depends on it.
constexpr FieldDescriptor text_field(int k, int len, int upper) {
  return FieldDescriptor{4 + k, kValueColumn, len, upper, 0, 0, 0, -1, len, "", "", ""};
}
// The kind letter picks the conversion in store and edit_field: "I" is a whole number, "S" a
// single, and the remaining kind is handled as a double.
constexpr FieldDescriptor number_field(int k, int len, const char* kind, const char* mask) {
  return FieldDescriptor{4 + k, kValueColumn, len, 0, -1, 0, 0, -1, len, kind, mask, ""};
}

// Entry 0 is a placeholder, so that a field number is the index without any subtraction.
const FieldDescriptor kReviseFields[kReviseFieldCount + 1] = {
    {},
    text_field(kDescription, 35, 0),
    text_field(kProductType, 1, -1),
    text_field(kProductLine, 3, -1),
    text_field(kUnitOfMeasure, 2, -1),
    text_field(kBinLocation, 8, -1),
    text_field(kSubstitute, 12, -1),
    number_field(kStockQuantity, 5, "S", "#####"),
    text_field(kVendorCode, 6, -1),
    text_field(kVendorProductCode, 12, -1),
    number_field(kLeadTime, 5, "I", "#####"),
    number_field(kMinimumStock, 5, "S", "#####"),
    number_field(kOrderQuantity, 5, "S", "#####"),
    number_field(kAverageCost, 8, "D", "#####.##"),
    text_field(kTaxFlag1, 1, -1),
    text_field(kTaxFlag2, 1, -1),
};

// Where a text field lies in the item record.
const char* const kTextFieldName[kReviseFieldCount + 1] = {
    "",           "description",  "product_type",        "product_line", "unit_of_measure",
    "bin_location", "substitute_code", "",                "vendor_code",  "vendor_product_code",
    "",           "",             "",                    "",             "tax_flag_1",
    "tax_flag_2",
};

// The last two labels follow the country, while the fields behind them stay tax_flag_1 and
// tax_flag_2. The list starts at 0, so field k has its label at k - 1.
std::vector<std::string> revise_labels(const std::string& country) {
  return {"Description",
          "Product Type",
          "Product Line",
          "Unit of Measure",
          "Bin Location",
          "Substitute Product Code",
          "Quantity In Stock",
          "Vendor's Code",
          "Vendor's Product Code",
          "Lead Time (days)",
          "Minimum Stock Level",
          "Order Quantity",
          "Unit Cost (Average)",
          country == "B" ? "VAT Exempt" : country == "C" ? "GST Exempt" : "City Tax ",
          country == "B" ? "City Tax" : country == "C" ? "PST Exempt" : "State Tax"};
}

bool is_text(int f) { return std::string(kReviseFields[f].kind).empty(); }

// The words are padded to one length for each kind of field, so that a short one covers a longer
// one shown before. An unknown product type is shown as it is; a tax flag other than E or X reads
// as included.
std::string word_for(int f, const std::string& v) {
  if (f == kProductType) {
    if (v == "M") return "Manufactured";
    if (v == "P") return "Purchased   ";
    if (v == "S") return "Service     ";
    return v;
  }
  if (v == "E") return "Extra   ";
  if (v == "X") return "Exempt  ";
  return "Included";
}

// The letters other programs read these fields by.
bool letter_taken(int f, const std::string& v) {
  if (f == kProductType) return v == "M" || v == "P" || v == "S";
  if (f == kTaxFlag1) return v == "E" || v == "X" || v == "I";
  if (f == kTaxFlag2) return v == "E" || v == "X";
  // The remaining fields have no list of letters. The product line and the lead time get checks of
  // their own in edit_field.
  return true;
}

// A blank choice matches each line, and a '?' matches any character in its place. The padding
// counts too: the choice "A?" becomes "A? " and takes "AB" but not "ABC", whose third place is not
// a space.
bool line_matches(const std::string& line, const std::string& choice) {
  if (blank(choice)) return true;
  const std::string a = PadRight(line, 3), b = PadRight(choice, 3);
  for (size_t i = 0; i < 3; ++i)
    if (b[i] != '?' && b[i] != a[i]) return false;
  return true;
}

// The stock quantity and the average cost as the job shows and applies them.
double stock_of(double q1, double q2) { return RoundDouble(q1 + q2, 4); }
// The cost of both layers weighted by quantity: 10 at 2.00 and 30 at 4.00 give (20 + 120) / 40 =
// 3.50. With no stock or a negative total the first cost stands, which also avoids dividing by
// zero.
double average_of(double q1, double c1, double q2, double c2) {
  if (q1 + q2 <= 0) return c1;
  return RoundDouble((q1 * c1 + q2 * c2) / (q1 + q2), 4);
}

// Holds the state of one run of the job. The selection is set once by the prompts; the values in
// text_ and number_ are filled afresh by revise for each item, and only for the chosen fields, so
// apply must not read the others. It keeps references to the run and its tables, which must
// outlive it.
class Revision {
 public:
  explicit Revision(Run& r) : r_(r), cb_(r.cb), ft_(r.files()) {}
  void run();

 private:
  // A product line from the table; a product code of the division, its description beside it.
  ListKeyOut enter_line(int row, int column, int rest_row, int rest_column, const std::string& value, bool blank_ok,
                        float position);
  ProductCodeEntryOut enter_code(int row, int column, int description_row, int description_column,
                                 const std::string& code, bool blank_ok);
  bool prompt_selection();
  bool prompt_line(std::string& exit_key);
  bool prompt_code(int which, std::string& exit_key);
  void walk();
  // The next live entry with a key above `after` (from the start code when `after` is empty) and a
  // code not above the end code; false when there is none.
  bool next_entry(const std::string& after, IndexEntry& e);
  // False means that the user leaves the job. Otherwise key is empty when the offered item was
  // taken, or holds the index key of the code typed instead, from which walk then goes on.
  bool offer_code(const ItemRecord& item, int32_t& record, ItemRecord& chosen, std::string& key);
  void revise(int32_t record, const ItemRecord& item);
  std::string edit_field(int f);
  void store(int f, const std::string& edited);
  void show_value(int f);
  void show_line_description(const std::string& code);
  void apply(int32_t record, const ItemRecord& item);
  // The key part of index record k, where k is a record number from 2 upward and not an entry
  // number.
  std::string read_entry_key(int32_t k) { return ft_.read(kIndexFile, k).substr(0, kIndexKeyLength); }
  std::string first_or_last_code(bool last);

  Run& r_;
  ContextBlock& cb_;
  FileTable& ft_;
  ProductIndex px_;
  // Two places, padded, because it is compared directly with padded item divisions.
  std::string division_;
  bool alias_on_ = false;
  std::vector<std::string> lines_;  // the product-line table in file order
  // Three spaces stand for all product lines; a '?' in it is a wildcard for line_matches.
  std::string line_choice_ = "   ";
  // Given back to enter_line when the user returns to the product line prompt.
  float line_position_ = 0;
  // The limits the walk uses, already resolved to real codes where the user left the entry blank.
  std::string start_code_ = std::string(12, ' '), end_code_ = std::string(12, ' ');
  // What the user typed. It is kept apart from the limits so that going back to a prompt shows the
  // blank again and not the code it was resolved to.
  std::string start_typed_ = std::string(12, ' '), end_typed_ = std::string(12, ' ');
  // The same choice in two forms: the flags let apply test a single field, and the list below
  // gives the order of editing.
  bool chosen_[kReviseFieldCount + 1] = {};
  std::vector<int> chosen_list_;
  // The revised values in their stored forms.
  std::string text_[kReviseFieldCount + 1];
  // All numeric kinds are kept as doubles here and narrowed to the width of their field only in
  // apply.
  double number_[kReviseFieldCount + 1] = {};
  // The stock as it was shown when the item was opened; apply compares with it to tell whether the
  // user changed the quantity.
  double stock_seen_ = 0;
};

std::string Revision::first_or_last_code(bool last) {
  const int count = index_count_now(r_);
  // Goes up from record 2 or down from record count + 1 to the first entry with a live pointer,
  // whatever its division: with a count of 3 and last set it tries records 4, 3, 2. Twelve spaces
  // come back when there is no such entry.
  for (int k = last ? count + 1 : 2; last ? k >= 2 : k <= count + 1; k += last ? -1 : 1) {
    const IndexEntry e = decode_index_entry(ft_.read(kIndexFile, k));
    if (e.item_record > 0) return PadRight(e.key_code, 12);
  }
  return std::string(12, ' ');
}

void Revision::run() {
  Screen& s = r_.scr();
  division_ = PadRight(cb_.division, 2);
  lines_ = LoadProductLineList(r_, kProductLineFile, kMaxProductLines, ProductLineForm::Record, false).entries;

  s.color(cb_.colour_text, cb_.colour_background);
  s.cls();
  // Under a central warehouse every item lives in the central division.
  px_ = open_index(r_);
  if (ft_.records_in_file(kInventoryFile) > 0) {
    // Record 1 of the item file carries the settings. It is read only when the file has records;
    // otherwise the alias setting stays off and the division is the user's own.
    const HeaderSettings h = read_header_settings(decode_inventory_header(ft_.read(kInventoryFile, 1)));
    alias_on_ = h.vendor_code_alias_on;
    if (cb_.central_warehouse == "Y" && !h.central_division.empty()) division_ = PadRight(h.central_division, 2);
  }

  s.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
  put(r_, 1, 1, " Product code ");
  put(r_, 1, 35, " Division " + division_ + " ");
  put(r_, 1, 62, " Revise inventory ");
  const std::string& h = cb_.box_horizontal;
  const auto& b3 = cb_.box3_chars;
  s.color(cb_.colour_frame, cb_.colour_background);
  put(r_, 2, 1, cb_.box_top_left + repeat(h, 30) + b3[3] + repeat(h, 46) + cb_.box_top_right);
  put(r_, 4, 1, b3[6] + repeat(b3[1], 30) + b3[2] + repeat(b3[1], 46) + b3[4]);
  for (int row = 3; row <= 19; ++row) {
    // Row 4 already holds the line under the headings.
    if (row == 4) continue;
    put(r_, row, 1, cb_.box_vertical + std::string(30, ' ') + b3[0] + std::string(46, ' ') + cb_.box_vertical);
  }
  put(r_, 20, 1, cb_.box_bottom_left + repeat(h, 30) + b3[5] + repeat(h, 46) + cb_.box_bottom_right);
  s.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
  put(r_, 3, 2, "      F i e l d   N a m e     ");
  put(r_, 3, 33, "          R e v i s e d   D e t a i l         ");
  s.color(cb_.colour_text, cb_.colour_background);
  const std::vector<std::string> labels = revise_labels(cb_.country_code);
  for (int k = 1; k <= kReviseFieldCount; ++k) put(r_, 4 + k, 3, labels[static_cast<size_t>(k - 1)]);
  put(r_, 21, 3, "Please specify product line?");
  put(r_, 22, 3, "Please specify starting product code?");
  put(r_, 23, 3, "Please specify ending product code?");

  if (index_count_now(r_) <= 0) {
    ShowMessageAndWait(r_, "No inventory items on file.", 24, cb_.colour_message);
    CloseProgramFiles(r_);
    return;
  }
  if (!prompt_selection()) {
    // The files have been open since open_index, so each way out of this method from there on
    // closes them.
    CloseProgramFiles(r_);
    return;
  }
  // First row 5 sets each answer beside its label, as field k stands in row 4 + k.
  const FieldChoices c = AskFieldChoices(r_, kReviseFieldCount, 5, kValueColumn);
  for (int f = 1; f <= kReviseFieldCount; ++f) {
    chosen_[f] = c.answers[static_cast<size_t>(f - 1)] == "Y";
    // Filled in ascending order, so the fields are edited from the top of the screen down.
    if (chosen_[f]) chosen_list_.push_back(f);
  }
  // The answers leave the value column.
  for (int row = 5; row <= 19; ++row) put(r_, row, kValueColumn, std::string(35, ' '));
  if (c.run_job()) walk();
  CloseProgramFiles(r_);
}

ListKeyOut Revision::enter_line(int row, int column, int rest_row, int rest_column, const std::string& value,
                                bool blank_ok, float position) {
  ListKeyIn in;
  // A pointer to the member and not a copy: lines_ must stay unchanged while the entry runs.
  in.list = &lines_;
  in.count = static_cast<int>(lines_.size());
  in.rest_row = rest_row;
  in.rest_column = rest_column;
  in.entry_row = row;
  in.entry_column = column;
  in.key_width = 3;
  in.key_length = 3;
  in.upper_case = -1;
  in.blank_ok = blank_ok ? -1 : 0;
  in.position = position;
  in.value = value;
  return EnterListKey(r_, in);
}

ProductCodeEntryOut Revision::enter_code(int row, int column, int description_row, int description_column,
                                         const std::string& code, bool blank_ok) {
  const int count = index_count_now(r_);
  ProductCodeEntryIn in;
  in.index_file = kIndexFile;
  in.index_count = count;
  in.code_row = row;
  in.code_column = column;
  in.description_row = description_row;
  in.description_column = description_column;
  in.inventory_file = kInventoryFile;
  in.upper_case = -1;
  in.blank_code_ok = blank_ok ? -1 : 0;
  // Items added elsewhere since the count was read are found too.
  in.reread_count = -1;
  in.division = division_;
  in.code = code;
  in.browse = ItemListLayout(kInventoryFile, division_, count, 0, "Enter inventory code");
  return EnterProductCode(r_, in);
}

// Steps through the product line, the start code and the end code. The up key goes back one
// prompt, though never before the first, and the exit key gives up the whole selection.
bool Revision::prompt_selection() {
  Screen& s = r_.scr();
  static const char* const kQuestions[3] = {"Please specify product line?", "Please specify starting product code?",
                                            "Please specify ending product code?"};
  int p = 1;
  while (p <= 3) {
    s.color_fg(cb_.colour_text);
    // Written over all 75 places, since on the way back the row still shows the sentence left by
    // the earlier answer.
    put(r_, 20 + p, 3, PadRight(kQuestions[p - 1], 75));
    std::string key;
    const bool ok = p == 1 ? prompt_line(key) : prompt_code(p, key);
    clear_row(r_, 24);
    clear_row(r_, 25);
    if (!ok || is_key(key, cb_.key_exit)) return false;
    if (is_key(key, cb_.key_up))
      p = std::max(p - 1, 1);
    else
      ++p;
  }
  // The same rows serve for offering items and for the confirmation in revise.
  for (int row = 21; row <= 23; ++row) clear_row(r_, row);
  return true;
}

bool Revision::prompt_line(std::string& exit_key) {
  put(r_, 24, 24, "[" + std::string(30, ' ') + "]");
  put(r_, 25, 1, CenteredText(r_, "Clear any entry, press <enter> for all product lines."));
  const ListKeyOut out = enter_line(21, 32, 24, 25, line_choice_, true, line_position_);
  exit_key = out.exit_key;
  if (is_key(exit_key, cb_.key_exit)) return false;
  const std::string v = PadRight(out.value, 3);
  // Left with a movement key on a line that is not listed: the choice stays as it was.
  if (out.found || blank(v) || v.find('?') != std::string::npos) {
    // A listed line, a blank or a pattern with '?' becomes the choice, and its list position is
    // stored along with it.
    line_choice_ = blank(v) ? std::string(3, ' ') : v;
    line_position_ = out.position;
  }
  r_.scr().color_fg(cb_.colour_text);
  put(r_, 21, 3,
      PadRight(blank(line_choice_) ? "Revise products for all product lines."
                                   : "Revise products for product line '" + line_choice_ + "'.",
               75));
  return true;
}

// Prompt 2 sets the start code and prompt 3 the end code; the key that ended the entry goes back
// to prompt_selection. A start code above the end code selects nothing, because next_entry then
// stops at the first entry it finds.
bool Revision::prompt_code(int which, std::string& exit_key) {
  const int row = which == 2 ? 22 : 23;
  put(r_, 24, 21, "[" + std::string(35, ' ') + "]");
  put(r_, 25, 1, CenteredText(r_, which == 2 ? "Clear any entry, press <enter> for first."
                                             : "Clear any entry, press <enter> for last."));
  const ProductCodeEntryOut out = enter_code(row, 41, 24, 22, which == 2 ? start_typed_ : end_typed_, true);
  exit_key = out.exit_key;
  if (is_key(exit_key, cb_.key_exit)) return false;
  const std::string typed = PadRight(trim_left(out.code), 12);
  // A blank is resolved here once. Items added later beyond the last code found now are therefore
  // not offered.
  const std::string code = blank(typed) ? first_or_last_code(which == 3) : typed;
  (which == 2 ? start_typed_ : end_typed_) = typed;
  (which == 2 ? start_code_ : end_code_) = code;
  r_.scr().color_fg(cb_.colour_text);
  put(r_, row, 3,
      PadRight(std::string(which == 2 ? "Start with" : "Stop with") + " product code '" + code + "'.", 75));
  return true;
}

// A binary search finds the first key past the given point, and a forward scan then skips entries
// without an item. This relies on the index being in key order.
bool Revision::next_entry(const std::string& after, IndexEntry& e) {
  const int count = index_count_now(r_);
  // Searched afresh at every step: another station's merge of the index may have moved entries.
  // From before the first entry of the start code, whatever its division.
  auto before = [&](const std::string& key) {
    // On the first step only the twelve characters of the code count, so the search lands on the
    // first division of the start code. Later steps need a key strictly above the last one, or the
    // same entry would come back.
    return after.empty() ? key.compare(0, 12, start_code_) < 0 : key <= after;
  };
  // The range excludes hi: with a count of 3 the entries are records 2 to 4 and hi starts at 5. If
  // lo ends there, nothing is left and the scan below does not run.
  int32_t lo = 2, hi = count + 2;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (before(read_entry_key(mid)))
      lo = mid + 1;
    else
      hi = mid;
  }
  for (int32_t k = lo; k <= count + 1; ++k) {
    e = decode_index_entry(ft_.read(kIndexFile, k));
    // To after the last entry of the end code.
    if (PadRight(e.key_code, 12) > end_code_) return false;
    if (e.item_record > 0) return true;
  }
  return false;
}

void Revision::walk() {
  std::string after;
  IndexEntry e;
  while (next_entry(after, e)) {
    // Set before any of the tests below can skip the entry; otherwise next_entry would return the
    // same one without end.
    after = e.key();
    ItemRecord item;
    // The index may still lead to an item that is no longer live; such an entry is passed over.
    if (!ReadLiveItem(r_, kInventoryFile, e.item_record, &item)) continue;
    const std::string code = PadRight(item.product_code, 12);
    // An alias key leads to an item that its own key reaches as well.
    if (code != PadRight(e.key_code, 12) || PadRight(item.division, 2) != PadRight(e.key_division, 2)) continue;
    // Needed after the user has typed a code below the start code: the search then goes on from
    // there and meets entries before the range.
    if (code < start_code_ || code > end_code_) continue;
    if (!line_matches(item.product_line, line_choice_)) continue;
    if (PadRight(item.division, 2) != division_) continue;

    int32_t record = e.item_record;
    ItemRecord target;
    std::string key;
    // The exit key at an offer ends the whole walk, not just this item.
    if (!offer_code(item, record, target, key)) return;
    // The walk goes on behind the code that was typed, so a typed code can skip part of the range
    // or lead back to items already seen.
    if (!key.empty()) after = key;
    revise(record, target);
  }
}

// The item offered for revision, or another one that the user types instead.
bool Revision::offer_code(const ItemRecord& item, int32_t& record, ItemRecord& target, std::string& key) {
  Screen& s = r_.scr();
  std::string code = PadRight(item.product_code, 12);
  for (;;) {
    s.color_fg(cb_.colour_text);
    put(r_, 22, 1, CenteredText(r_, "Press <esc> to exit."));
    s.color_fg(cb_.colour_text);
    put(r_, 21, 2, "Revise for product code:              -");
    put(r_, 21, 42, PadRight(item.description, 35));
    const ProductCodeEntryOut out = enter_code(21, 27, 21, 42, code, false);
    clear_row(r_, 21);
    clear_row(r_, 22);
    if (is_key(out.exit_key, cb_.key_exit)) return false;
    code = PadRight(trim_left(out.code), 12);
    // The unchanged code takes the offered item without a lookup. The empty key tells walk to go
    // on from the entry it had.
    if (code == PadRight(item.product_code, 12)) {
      target = item;
      key.clear();
      break;
    }
    // Any other code must name a live item of the division ("NON" and blanks never do).
    const ProductLookup found = blank(code) ? ProductLookup{} : LookUpProduct(r_, px_, code, division_);
    ItemRecord other;
    if (found.found() && ReadLiveItem(r_, kInventoryFile, found.item_record, &other) &&
        PadRight(other.division, 2) == division_) {
      // All three results are set together, so that record, item and key belong to the same
      // choice.
      record = found.item_record;
      target = other;
      // Built from the code typed and not from the target's own code, since it marks a place in
      // the index.
      key = index_key(code, division_);
      break;
    }
    // The refused code stays in the entry for correction; the offered item is still the one
    // compared with.
    r_.kb().bell();
  }
  s.color_fg(cb_.colour_text);
  put(r_, 1, 17, PadRight(target.product_code, 12));
  return true;
}

// A table entry has the line code in its first three places and the description after it. A code
// that is not listed shows 33 spaces, which wipes the description of the line before.
void Revision::show_line_description(const std::string& code) {
  std::string shown(33, ' ');
  for (const std::string& l : lines_)
    if (l.compare(0, 3, PadRight(code, 3)) == 0) {
      shown = PadRight(l.substr(3), 33);
      break;
    }
  put(r_, 4 + kProductLine, 38, shown);
}

void Revision::show_value(int f) {
  const FieldDescriptor& d = kReviseFields[f];
  r_.scr().color_fg(cb_.colour_text);
  if (is_text(f))
    put(r_, d.row, d.column, PadRight(text_[f], d.length));
  else
    put(r_, d.row, d.column, FormatMask(d.mask, number_[f]));
}

// Turns the edited text into the value as it will be stored and shows that, so the user sees the
// rounding: 12.5 typed as a lead time becomes 12, and 13.5 becomes 14. Singles and doubles are
// rounded to four decimals.
void Revision::store(int f, const std::string& edited) {
  const FieldDescriptor& d = kReviseFields[f];
  const std::string kind = d.kind;
  if (kind.empty())
    text_[f] = PadRight(edited, d.length);
  else if (kind == "I")
    number_[f] = std::nearbyint(number_of(edited));  // a half to the even neighbour
  else if (kind == "S")
    number_[f] = RoundSingleTo4(static_cast<float>(number_of(edited)));
  else
    number_[f] = RoundDouble(number_of(edited), 4);
  show_value(f);
  // The word is printed over the letter that show_value has just written; text_ itself keeps the
  // letter.
  if (f == kProductType || f == kTaxFlag1 || f == kTaxFlag2) put(r_, d.row, d.column, word_for(f, text_[f]));
  if (f == kProductLine) show_line_description(text_[f]);
}

// Edits field f until its value is taken; returns the key that ended it.
std::string Revision::edit_field(int f) {
  const FieldDescriptor& d = kReviseFields[f];
  const std::string kind = d.kind;
  std::string value;
  if (kind.empty())
    value = PadRight(text_[f], d.length);
  else if (kind == "I")
    value = IntegerToText(static_cast<int>(number_[f]), d.length);
  else if (kind == "S")
    value = SingleToText4(static_cast<float>(number_[f]), d.length);
  else
    value = DoubleToText5(number_[f], d.length);
  // Runs until a value is accepted. A refused entry stays in value and is offered again after the
  // bell.
  for (;;) {
    // Twelve spaces cover the longest word, so no rest of it stands beside the single letter being
    // edited.
    if (f == kProductType || f == kTaxFlag1 || f == kTaxFlag2) put(r_, d.row, d.column, std::string(12, ' '));
    std::string key, edited;
    if (f == kProductLine) {
      const ListKeyOut out = enter_line(d.row, d.column, d.row, 38, value, false, 0);
      key = out.exit_key;
      edited = PadRight(out.value, 3);
      // A blank and the code that marks deleted lines count as not listed, even when the table
      // holds them.
      const bool listed = out.found && !blank(edited) && edited != kDeletedLineCode;
      if (!listed) {
        // Left with a movement key: the line stays as it was.
        if (!key.empty()) {
          store(f, text_[f]);
          return key;
        }
        value = edited;
        r_.kb().bell();
        continue;
      }
    } else {
      const EditFieldOut out = EditField(r_, d, value);
      key = out.exit_key;
      edited = PadRight(out.value, d.length);
    }
    value = edited;
    bool ok = letter_taken(f, edited);
    if (f == kLeadTime) {
      // The field is stored in 16 bits, and five places leave room for more: 40000 could be typed
      // but would not fit. The test is made after rounding, on the value that will really be
      // stored.
      const double w = std::nearbyint(number_of(edited));
      ok = w >= -32768 && w <= 32767;
    }
    if (!ok) {
      r_.kb().bell();
      continue;
    }
    store(f, edited);
    return key;
  }
}

// Loads the chosen fields from the item as it was read, lets the user edit them until they are
// confirmed, and hands them to apply. Nothing is locked while the user types, which is why apply
// reads the record again.
void Revision::revise(int32_t record, const ItemRecord& item) {
  const double q1 = item.qty_1, q2 = item.qty_2;
  // Kept even when the quantity is not chosen, as apply compares with it.
  stock_seen_ = stock_of(q1, q2);
  for (int f : chosen_list_) {
    if (is_text(f)) {
      // The item is encoded again so that the text is taken by the same offsets and lengths with
      // which apply writes it back.
      text_[f] = PadRight(codec::get_text(encode(item), off(kTextFieldName[f]), static_cast<size_t>(kReviseFields[f].length)),
                          kReviseFields[f].length);
    } else if (f == kStockQuantity) {
      number_[f] = stock_seen_;
    } else if (f == kLeadTime) {
      number_[f] = item.lead_time_days;
    } else if (f == kMinimumStock) {
      number_[f] = item.minimum_stock;
    } else if (f == kOrderQuantity) {
      number_[f] = item.order_quantity;
    } else if (f == kAverageCost) {
      // One cost for both layers is shown; saving it later folds the layers into one.
      number_[f] = average_of(q1, item.cost_1, q2, item.cost_2);
    }
    show_value(f);
  }

  for (;;) {
    size_t i = 0;
    while (i < chosen_list_.size()) {
      const std::string key = edit_field(chosen_list_[i]);
      // Leaves the round of editing but not the item: the question below still comes, and "Y"
      // saves the values as they now stand.
      if (is_key(key, cb_.key_exit)) break;
      if (is_key(key, cb_.key_up))
        i = i > 0 ? i - 1 : 0;
      else if (is_key(key, cb_.key_first_field))
        i = 0;
      else if (is_key(key, cb_.key_last_field))
        i = chosen_list_.size() - 1;
      else
        ++i;
    }
    std::string answer;
    int column = 0;
    AskYesNo(r_, "Is the above correct", 21, column, 1, answer, cb_.colour_text);
    // Any other answer starts again at the first chosen field, with the values already edited
    // kept.
    if (answer == "Y") break;
  }
  {
    // The item and its alias keys change together.
    HeldStep hold(r_);
    apply(record, item);
  }
  r_.scr().color_fg(cb_.colour_text);
  // Empties the value column for the next item.
  for (int row = 5; row <= 19; ++row) put(r_, row, kValueColumn, std::string(35, ' '));
}

// Writes the confirmed values into the current state of the record. The item as it was read serves
// only to recognise the record and to name it for the alias change.
void Revision::apply(int32_t record, const ItemRecord& item) {
  const std::string code = PadRight(item.product_code, 12);
  const std::string division = PadRight(item.division, 2);
  bool gone = false;
  std::string old_vendor_code;
  // The record is read again under the lock, held for it alone, and only the chosen fields change:
  // a posting made while the user typed keeps its quantities unless the quantity itself is revised.
  ChangeItemRecord(r_, kInventoryFile, record, [&](std::string& rec) {
    // The record number alone is not enough: if the code or the division no longer agrees, the
    // record is not the item the user was shown.
    if (codec::get_text(rec, 0, 12) != code || codec::get_text(rec, 12, 2) != division) {
      gone = true;
      return false;
    }
    // Must be taken before the loop below overwrites the field, because the alias move needs the
    // code that was really on file.
    old_vendor_code = codec::get_text(rec, off("vendor_product_code"), 12);
    for (int f : chosen_list_) {
      if (!is_text(f)) continue;
      codec::put_text(rec, off(kTextFieldName[f]), static_cast<size_t>(kReviseFields[f].length), text_[f]);
    }
    // The cast loses nothing: edit_field admits only whole values from -32768 to 32767.
    if (chosen_[kLeadTime]) codec::put_i16(rec, off("lead_time_days"), static_cast<int16_t>(number_[kLeadTime]));
    if (chosen_[kMinimumStock]) codec::put_f32(rec, off("minimum_stock"), static_cast<float>(number_[kMinimumStock]));
    if (chosen_[kOrderQuantity])
      codec::put_f32(rec, off("order_quantity"), static_cast<float>(number_[kOrderQuantity]));

    // The layers come from the record just read and not from the item on the screen, so stock
    // posted in the meantime is counted.
    const double q1 = codec::get_f32(rec, kItemQty1), q2 = codec::get_f32(rec, kItemQty2);
    const double c1 = codec::get_f64(rec, kItemCost1), c2 = codec::get_f64(rec, kItemCost2);
    // Compared at two decimals, because a value that merely passed through the edit field went to
    // text and back and may differ slightly: 12.001 against 12 is no change, 13 against 12 is one.
    // Without a change the current stock stands.
    const bool quantity_changed =
        chosen_[kStockQuantity] && RoundDouble(number_[kStockQuantity], 2) != RoundDouble(stock_seen_, 2);
    // Puts the whole stock into the first layer and empties the second, so that quantity and cost
    // stay consistent after a change by hand.
    auto one_layer = [&](double quantity, double cost) {
      codec::put_f32(rec, kItemQty1, static_cast<float>(quantity));
      codec::put_f32(rec, kItemQty2, 0);
      codec::put_f64(rec, kItemCost1, cost);
      codec::put_f64(rec, kItemCost2, 0);
    };
    // With 10 at 2.00 and 30 at 4.00 on file, a typed quantity of 50 leaves 50 at 3.50 in the
    // first layer.
    if (quantity_changed) one_layer(number_[kStockQuantity], average_of(q1, c1, q2, c2));
    // Comes second so that a typed cost wins over the average set just above. With the quantity
    // unchanged, the same 10 and 30 become 40 at the typed cost; q1 and q2 were read before the
    // layers were rewritten.
    if (chosen_[kAverageCost])
      one_layer(quantity_changed ? number_[kStockQuantity] : stock_of(q1, q2), number_[kAverageCost]);
    return true;
  });
  // Handled after ChangeItemRecord has returned, since the message waits for a key and must not do
  // so under the record's lock. Returning here also leaves the alias keys alone.
  if (gone) {
    r_.kb().bell();
    ShowMessageAndWait(r_, "The item has been deleted at another station. Nothing was saved.", 24,
                       cb_.colour_message);
    return;
  }
  // The alias follows only once the record is saved, and only when the code differs from the one
  // that was on file. Both sides are twelve places long, so padding makes no difference.
  if (chosen_[kVendorProductCode] && old_vendor_code != text_[kVendorProductCode])
    MoveVendorAlias(r_, px_, alias_on_, old_vendor_code, text_[kVendorProductCode], code, division, record);
}

}  // namespace

// Each call builds a new job, so no selection or value carries over from an earlier one.
void ReviseInventory(Run& r) {
  Revision job(r);
  job.run();
}

}  // namespace cvx::zqtl
