// Reading the files of the other modules: opening them, finding customers and vendors through their
// indexes, and walking the chains that run through them (party history in INBKET, a customer's
// documents, a document's lines, an item's bill of material, the jobs of the job index). Walks in
// code order over an index are the index steppers' (lib/index_search.h).
//
// The readers take no lock. A link of 0 or less ends a chain; so does, in a damaged file, a link past
// the end of the file or back to a record the walk has already read: each record is visited once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/bmmaster.h"
#include "formats/inbket.h"
#include "formats/ivfiles.h"
#include "formats/jcfiles.h"

namespace cvx {

class Run;

enum class OtherFile {
  Customers,         // ARCUSTS
  CustomerIndex,     // ARINDEX
  CustomerOverflow,  // AROVER
  Salesreps,         // ARSALREP
  Vendors,           // APVEND
  VendorIndex,       // APINDEX
  DocumentHeaders,   // IVTOP
  DocumentLines,     // IVBODY, 4-byte count
  JobIndex,          // JCINDEX
  Jobs,              // JCMASTER
  BillOfMaterial,    // BMMASTER
  SpecialPriceCustomers,  // IVSPCUST
  SpecialPriceItems,      // IVSPITEM
  RbLines,                // RBBODY
  PurchaseOrderLines,     // POBODY
  SortJournal,            // inSORSJN
};

// Closes file number n and opens the file shared with its record length (a missing file is made
// empty and counts as 0 records).
void OpenOtherFile(Run& r, int n, OtherFile f);

// An index hit: the party's record number in ARCUSTS or APVEND.
struct PartyMatch {
  bool found = false;
  int32_t record = 0;
};

// ARINDEX by binary search and, when it misses, AROVER linearly. The code is blank-padded to 6.
PartyMatch FindCustomerEntry(Run& r, int index_no, int overflow_no, std::string_view code);
// APINDEX only.
PartyMatch FindVendorEntry(Run& r, int index_no, std::string_view code);

// The live party with the code: found in its index and its record not marked deleted (an index
// entry may still point to a deleted record). record_no, when given, receives its record number.
std::optional<CustomerRecord> LookUpCustomer(Run& r, int index_no, int overflow_no, int customers_no,
                                             std::string_view code, int32_t* record_no = nullptr);
std::optional<VendorRecord> LookUpVendor(Run& r, int index_no, int vendors_no, std::string_view code,
                                         int32_t* record_no = nullptr);

// A chain of file n from `first`, by the link that link_of reads from a record's bytes, for a walk
// that must not end quietly: a link outside the data records (2 to count + 1) or back to a record
// met is a damaged file, the message naming it, and the program ends. visit gets the record number and bytes, and false stops the walk. chain_name names the
// chain in the message ("" for "a chain").
using LinkOf = std::function<int32_t(const std::string&)>;
using RecordVisitor = std::function<bool(int32_t, const std::string&)>;
void WalkCheckedChain(Run& r, int n, int32_t first, const LinkOf& link_of, const RecordVisitor& visit,
                      const std::string& chain_name = "");

// Visitors get the record number and the record; returning false stops the walk.
using HistoryVisitor = std::function<bool(int32_t, const ItemTransactionRecord&)>;
using DocumentVisitor = std::function<bool(int32_t, const DocumentHeaderRecord&)>;
using DocumentLineVisitor = std::function<bool(int32_t, const DocumentLineRecord&)>;
using BillOfMaterialVisitor = std::function<bool(int32_t, const BillOfMaterialLine&)>;
using JobVisitor = std::function<bool(int32_t, const JobRecord&)>;

// A customer's or vendor's history chain in INBKET from its `history_first`, by `next_for_party`.
void WalkPartyHistory(Run& r, int history_no, int32_t first, const HistoryVisitor& visit);
// An item's history chain in INBKET from the item's `history_first`, by `next_for_item`.
void WalkItemHistory(Run& r, int history_no, int32_t first, const HistoryVisitor& visit);
// A customer's documents in IVTOP from `open_document_first`, by `next_for_customer`.
void WalkCustomerDocuments(Run& r, int headers_no, int32_t first, const DocumentVisitor& visit);
// A document's lines in IVBODY from `first_line`, by `next_line`.
void WalkDocumentLines(Run& r, int lines_no, int32_t first, const DocumentLineVisitor& visit);
// The live lines of an item's bill of material from `bom_head`, by `next_line`; deleted lines are
// passed over but still lead on.
void WalkBillOfMaterial(Run& r, int bom_no, int32_t head, const BillOfMaterialVisitor& visit);
// Whether the chain from `bom_head` holds a live line: a chain of deleted lines is no bill of material.
bool HasBillOfMaterial(Run& r, int bom_no, int32_t head);
// The jobs of the live JCINDEX entries, in index order; an entry pointing to the header or past
// JCMASTER's records is a damaged JCINDEX.
void WalkJobs(Run& r, int index_no, int jobs_no, const JobVisitor& visit);

// The live salesreps in file order.
std::vector<SalesrepRecord> LoadSalesreps(Run& r, int n);

}  // namespace cvx
