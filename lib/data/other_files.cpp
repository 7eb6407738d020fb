/*
 * Opens files by kind and reads them through an index or along record links. shape_of supplies
 * name, record length and count width to OpenOtherFile. The typed chain walkers hand a decoder and
 * a link getter to walk_chain, which ends quietly at a bad link, while WalkCheckedChain ends the
 * program there. Customer and vendor lookups bring the code to key width, search for a record
 * number, then read that record and reject it when deleted. The walks and lookups take file
 * numbers, so those files must be open first.
 */
#include "lib/data/other_files.h"

#include <algorithm>
#include <unordered_set>

#include "formats/linefiles.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

// What opening a file needs besides its number: the base name that DataFileName completes, the
// record length, and the width in bytes of the record count.
struct FileShape {
  const char* base;
  size_t length;
  int count_bytes;
};

FileShape shape_of(OtherFile f) {
  switch (f) {
    case OtherFile::Customers: return {kCustomerFile, kCustomerRecordLength, 2};
    case OtherFile::CustomerIndex: return {kCustomerIndexFile, kPartyIndexRecordLength, 2};
    case OtherFile::CustomerOverflow: return {kCustomerOverflowFile, kPartyIndexRecordLength, 2};
    case OtherFile::Salesreps: return {kSalesrepFile, kSalesrepRecordLength, 2};
    case OtherFile::Vendors: return {kVendorFile, kVendorRecordLength, 2};
    case OtherFile::VendorIndex: return {kVendorIndexFile, kPartyIndexRecordLength, 2};
    case OtherFile::DocumentHeaders: return {kDocumentHeaderFile, kDocumentHeaderRecordLength, 2};
    case OtherFile::DocumentLines:
      return {kDocumentLineFile, kDocumentLineRecordLength, static_cast<int>(kDocumentLineCountWidth)};
    case OtherFile::JobIndex: return {kJobIndexFile, kJobIndexRecordLength, 2};
    case OtherFile::Jobs: return {kJobFile, kJobRecordLength, 2};
    case OtherFile::BillOfMaterial: return {kBillOfMaterialFile, kBillOfMaterialRecordLength, 2};
    case OtherFile::SpecialPriceCustomers: return {kSpecialPriceCustomerFile, kSpecialPriceCustomerRecordLength, 2};
    case OtherFile::SpecialPriceItems: return {kSpecialPriceItemFile, kSpecialPriceItemRecordLength, 2};
    case OtherFile::RbLines: return {kRbLineFile, kRbLineRecordLength, 2};
    case OtherFile::PurchaseOrderLines: return {kPurchaseOrderLineFile, kPurchaseOrderLineRecordLength, 2};
    // No field of it is read; the year end only empties it.
    case OtherFile::SortJournal: return {"inSORSJN", 128, 2};
  }
  // Reached only by a value outside the enumerators, since each of them has a case above.
  return {"", 0, 2};
}

// Follows a chain of record links. A damaged file can link to its header, past its end or back
// into the chain: the walk ends at the first such link, so that each record is visited once.
template <class Rec, class Decode, class Next, class Visit>
void walk_chain(Run& r, int n, int32_t first, Decode decode, Next next, Visit visit) {
  FileTable& ft = r.files();
  int32_t records = ft.records_in_file(n);
  // Holds the record numbers already read. A chain 5, 8, 5 stops when the second 5 fails to
  // insert, where it would otherwise go round forever.
  std::unordered_set<int32_t> read;
  for (int32_t k = first; k > 1; ) {
    // Another station may have appended behind the chain since the file's length was read.
    if (k > records) records = ft.records_in_file(n);
    if (k > records || !read.insert(k).second) return;
    Rec rec = decode(ft.read(n, k));
    // Taken before the visit, so the walk goes on by the link as it was read, even if the visitor
    // rewrites the record in the file.
    int32_t link = next(rec);
    if (!visit(k, rec)) return;
    k = link;
  }
}

}  // namespace

void WalkCheckedChain(Run& r, int n, int32_t first, const LinkOf& link_of, const RecordVisitor& visit,
                      const std::string& chain_name) {
  FileTable& ft = r.files();
  int32_t count = ft.count(n);
  std::unordered_set<int32_t> met;
  const std::string what = chain_name.empty() ? "a chain" : chain_name;
  // A first or link of 0 or less is the normal end and raises nothing. Link 1, the header, does
  // enter the loop and is reported as damage, whereas walk_chain just ends there.
  for (int32_t k = first; k > 0;) {
    // Another station may have appended behind the chain since the count was read.
    if (k > count + 1) count = ft.count(n);
    // Data records run from 2 to count + 1. With a count of 5 the last is 6; a link to 7 causes a
    // recount, and is accepted if the count has grown to 6.
    if (k < 2 || k > count + 1)
      StopOnDamagedFile(r, n, what + " links to record " + std::to_string(k) + " of " + std::to_string(count));
    if (!met.insert(k).second) StopOnDamagedFile(r, n, what + " runs back to record " + std::to_string(k));
    const std::string bytes = ft.read(n, k);
    const int32_t link = link_of(bytes);
    // A visitor that returns false leaves before the next link is checked, so damage further along
    // goes unreported.
    if (!visit(k, bytes)) return;
    k = link;
  }
}

void OpenOtherFile(Run& r, int n, OtherFile f) {
  FileShape s = shape_of(f);
  r.files().open(n, DataFileName(r.cb, s.base), s.length, Share::Shared, s.count_bytes);
}

// The same history records carry a party link and an item link. Only the link getter differs from
// WalkItemHistory, so `first` must come from a party, or the walk strays into another chain.
void WalkPartyHistory(Run& r, int history_no, int32_t first, const HistoryVisitor& visit) {
  walk_chain<ItemTransactionRecord>(
      r, history_no, first, decode_item_transaction_record,
      [](const ItemTransactionRecord& t) { return t.next_for_party; }, visit);
}

void WalkItemHistory(Run& r, int history_no, int32_t first, const HistoryVisitor& visit) {
  walk_chain<ItemTransactionRecord>(
      r, history_no, first, decode_item_transaction_record,
      [](const ItemTransactionRecord& t) { return t.next_for_item; }, visit);
}

void WalkCustomerDocuments(Run& r, int headers_no, int32_t first, const DocumentVisitor& visit) {
  walk_chain<DocumentHeaderRecord>(
      r, headers_no, first, decode_document_header_record,
      [](const DocumentHeaderRecord& d) { return static_cast<int32_t>(d.next_for_customer); }, visit);
}

void WalkDocumentLines(Run& r, int lines_no, int32_t first, const DocumentLineVisitor& visit) {
  walk_chain<DocumentLineRecord>(
      r, lines_no, first, decode_document_line_record,
      [](const DocumentLineRecord& l) { return l.next_line; }, visit);
}

void WalkBillOfMaterial(Run& r, int bom_no, int32_t head, const BillOfMaterialVisitor& visit) {
  // A deleted line yields true without calling visit, which keeps the walk going to the lines
  // behind it.
  walk_chain<BillOfMaterialLine>(
      r, bom_no, head, decode_bill_of_material_line,
      [](const BillOfMaterialLine& l) { return static_cast<int32_t>(l.next_line); },
      [&](int32_t k, const BillOfMaterialLine& l) { return l.deleted() || visit(k, l); });
}

bool HasBillOfMaterial(Run& r, int bom_no, int32_t head) {
  bool live = false;
  WalkBillOfMaterial(r, bom_no, head, [&](int32_t, const BillOfMaterialLine&) {
    live = true;
    // One live line settles the answer, so the walk stops here. Deleted lines never reach this
    // visitor.
    return false;
  });
  return live;
}

void WalkJobs(Run& r, int index_no, int jobs_no, const JobVisitor& visit) {
  FileTable& ft = r.files();
  int32_t count = ft.count(index_no);
  // Entry i lies in record i + 1, behind the header. The count is taken once, so entries added
  // during the walk are not visited.
  for (int32_t i = 1; i <= count; ++i) {
    JobIndexEntry e = decode_job_index_entry(ft.read(index_no, i + 1));
    // Skipped before the pointer check, so a dead entry's job number may hold anything without
    // stopping the program.
    if (!e.live()) continue;
    // JCMASTER keeps no count: its records are what the file holds after the header.
    if (e.job_record < 2 || e.job_record > ft.records_in_file(jobs_no))
      StopOnDamagedFile(r, index_no, "entry " + std::to_string(i) + " points to job record " + std::to_string(e.job_record));
    if (!visit(e.job_record, decode_job_record(ft.read(jobs_no, e.job_record)))) return;
  }
}

std::vector<SalesrepRecord> LoadSalesreps(Run& r, int n) {
  FileTable& ft = r.files();
  std::vector<SalesrepRecord> out;
  int32_t count = ft.count(n);
  // A count of 3 means records 2, 3 and 4.
  for (int32_t k = 2; k <= count + 1; ++k) {
    SalesrepRecord s = decode_salesrep_record(ft.read(n, k));
    if (!s.deleted()) out.push_back(std::move(s));
  }
  return out;
}

namespace {
constexpr int kPartyKeyLength = 6;

// Gives exactly 6 characters: "AB" gains four blanks and "ABCDEFG" is cut to "ABCDEF". The index
// search compares keys of this fixed length.
std::string party_key(std::string_view code) {
  std::string k(code.substr(0, std::min<size_t>(code.size(), kPartyKeyLength)));
  k.resize(kPartyKeyLength, ' ');
  return k;
}

// The caller vouches for the order through `sorted`: binary search can miss entries in an unsorted
// file, so the overflow file must be searched with false.
PartyMatch search(Run& r, int n, std::string_view code, bool sorted) {
  // The marker names dead overflow entries, never a party.
  if (party_key(code) == kDeletedPartyCode) return {};
  IndexSearchInput in;
  in.key_length = kPartyKeyLength;
  in.rest_length = 0;
  in.entry_count = r.files().count(n);
  in.file_number = n;
  in.search_key = party_key(code);
  IndexSearchResult res = sorted ? FindIndexEntry(r, in) : FindIndexEntryLinear(r, in);
  if (!res.found) return {};
  return {true, res.record_pointer};
}
}  // namespace

PartyMatch FindCustomerEntry(Run& r, int index_no, int overflow_no, std::string_view code) {
  PartyMatch m = search(r, index_no, code, true);
  // The overflow file is read only after a miss in the index, so an index entry wins when both
  // hold the code.
  if (!m.found) m = search(r, overflow_no, code, false);
  return m;
}

PartyMatch FindVendorEntry(Run& r, int index_no, std::string_view code) { return search(r, index_no, code, true); }

std::optional<CustomerRecord> LookUpCustomer(Run& r, int index_no, int overflow_no, int customers_no,
                                             std::string_view code, int32_t* record_no) {
  PartyMatch m = FindCustomerEntry(r, index_no, overflow_no, code);
  if (!m.found) return std::nullopt;
  CustomerRecord c = decode_customer_record(r.files().read(customers_no, m.record));
  // A deleted record ends the lookup even when the hit came from the index; the overflow file is
  // not tried for a second entry. *record_no is left untouched on this and the other failure, so
  // callers must test the result before using it.
  if (c.deleted()) return std::nullopt;
  if (record_no) *record_no = m.record;
  return c;
}

std::optional<VendorRecord> LookUpVendor(Run& r, int index_no, int vendors_no, std::string_view code,
                                         int32_t* record_no) {
  PartyMatch m = FindVendorEntry(r, index_no, code);
  if (!m.found) return std::nullopt;
  VendorRecord v = decode_vendor_record(r.files().read(vendors_no, m.record));
  // As for customers, an index hit alone does not make a live vendor, and *record_no is set only
  // on success.
  if (v.deleted()) return std::nullopt;
  if (record_no) *record_no = m.record;
  return v;
}

}  // namespace cvx
