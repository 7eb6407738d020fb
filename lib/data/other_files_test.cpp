/*
 * Checks the walks along linked records and the keyed lookups over small files built record by
 * record and read back through the same open file numbers. A chain test writes records whose links
 * are known, starts a walk at a given record and collects what the callback sees. The lookup tests
 * go from a code through an index entry to a record number, and from there to the party itself.
 * The fixture holds one station and one run, so a file written by a helper stays open under its
 * number for the walk that follows.
 */
#include "lib/data/other_files.h"

#include <gtest/gtest.h>

#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// A data directory holding small files of the other modules, written through their encoders.
struct OtherFiles : ::testing::Test {
  // The body runs after r has been built from cb, but before a test opens its first file, so the
  // drive and path are set by the time a file name is made.
  OtherFiles() {
    cb.data_drive = "F";
    cb.data_path = "\\";
  }
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQVW"};
  // Declaration order matters here: r is built from cb and st, and ft refers to the table that r
  // gives out, so each must come after what it uses.
  FileTable& ft = r.files();

  // Opens f as file n and writes the records as records 2.., with their count in the header.
  void write_file(int n, OtherFile f, const std::vector<std::string>& recs) {
    OpenOtherFile(r, n, f);
    // Record 1 is the header, hence the shift by two: three records land in 2, 3 and 4 under a
    // count of 3, and the last valid record is count + 1.
    for (size_t i = 0; i < recs.size(); ++i) ft.write(n, static_cast<int32_t>(i + 2), recs[i]);
    ft.write_count(n, static_cast<int32_t>(recs.size()));
  }

  static std::string customer(const char* code, const char* name, int16_t docs = 0, int32_t hist = 0) {
    CustomerRecord c;
    c.customer_code = code;
    c.customer_name = name;
    c.open_document_first = docs;
    c.history_first = hist;
    return encode(c);
  }
  static std::string vendor(const char* code, const char* name) {
    VendorRecord v;
    v.vendor_code = code;
    v.vendor_name = name;
    return encode(v);
  }
  static std::string entry(const char* code, int16_t rec) {
    PartyIndexEntry e;
    e.party_code = code;
    e.party_record = rec;
    return encode(e);
  }
  static std::string document(int16_t type, const char* number, int16_t next, int32_t first_line = 0) {
    DocumentHeaderRecord d;
    d.document_type = type;
    d.order_number = number;
    d.next_for_customer = next;
    d.first_line = first_line;
    return encode(d);
  }
  // The parent is the same for each line, so only the links and the starting record tell one chain
  // from another.
  static std::string bom(const char* component, int16_t next) {
    BillOfMaterialLine l;
    l.parent_code = "BIKE";
    l.component_code = component;
    l.next_line = next;
    return encode(l);
  }
};

TEST_F(OtherFiles, DocumentChainIsWalkedInLinkOrder) {
  // Records 2..5: the customer's chain runs 4 -> 2 -> 5; record 3 belongs to someone else.
  write_file(3, OtherFile::DocumentHeaders,
             {document(3, "000002", 5), document(1, "000003", 0), document(4, "000004", 2),
              document(1, "000005", 0)});
  std::vector<int32_t> seen;
  std::vector<bool> orders;
  // Returning true asks for the next record. Record 3 has a link of 0 and no record points to it,
  // so a walk in file order would show up as a wrong list.
  WalkCustomerDocuments(r, 3, 4, [&](int32_t k, const DocumentHeaderRecord& d) {
    seen.push_back(k);
    orders.push_back(d.is_order());
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 2, 5}));
  // Types 3 and 4 lead on without matching.
  EXPECT_EQ(orders, (std::vector<bool>{false, false, true}));

  // Returning false ends the walk at once: record 4 links on to 2, yet only 4 is seen.
  seen.clear();
  WalkCustomerDocuments(r, 3, 4, [&](int32_t k, const DocumentHeaderRecord&) {
    seen.push_back(k);
    return false;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{4}));
}

TEST_F(OtherFiles, ChainEndsAtZeroOrNegativeLinks) {
  for (int32_t first : {0, -3}) {
    // Record 2 exists and is counted, so zero visits can only come from the starting value and not
    // from an empty file.
    write_file(3, OtherFile::DocumentHeaders, {document(1, "000002", 0)});
    int visits = 0;
    WalkCustomerDocuments(r, 3, first, [&](int32_t, const DocumentHeaderRecord&) { return ++visits, true; });
    EXPECT_EQ(visits, 0) << first;
  }
}

// A damaged file must neither hang the program nor lead it into records that are no lines: the walk
// stops at the first record met twice, or at a link outside the data records, with the message.
// A damaged file must neither hang a walk nor lead it into records that are no lines: the built
// walkers end quietly at the first record met twice or a link outside the data records; a checked
// walk stops there with the damaged-file message.
TEST_F(OtherFiles, BadLinksEndTheWalkOrStopWithTheDamagedFileMessage) {
  struct Case {
    const char* what;
    int32_t second_link;
    const char* message;
  } cases[] = {
      {"circle", 2, "IVBODY.RND is damaged: a chain runs back to record 2."},
      {"past the count", 4, "IVBODY.RND is damaged: a chain links to record 4 of 2."},
      {"the header", 1, "IVBODY.RND is damaged: a chain links to record 1 of 2."},
  };
  // Both records are counted, so valid links are 2 and 3. Record 2 leads to 3 in each case, and
  // the bad link sits in record 3: back to 2, on to 4, or to the header at 1.
  for (const Case& c : cases) {
    DocumentLineRecord a, b;
    a.product_code = "A";
    a.next_line = 3;
    b.product_code = "B";
    b.next_line = c.second_link;
    write_file(4, OtherFile::DocumentLines, {encode(a), encode(b)});
    int visits = 0;
    // The plain walk must return normally after both good records; an exception here would fail
    // the test.
    WalkDocumentLines(r, 4, 2, [&](int32_t, const DocumentLineRecord&) { return ++visits, true; });
    EXPECT_EQ(visits, 2) << c.what;

    visits = 0;
    // The checked walk handles raw bytes, so the caller supplies the function that takes the next
    // link out of a record.
    EXPECT_THROW(WalkCheckedChain(
                     r, 4, 2, [](const std::string& bytes) { return decode_document_line_record(bytes).next_line; },
                     [&](int32_t, const std::string&) { return ++visits, true; }),
                 ProgramEnd)
        << c.what;
    // The bad link is met only after record 3 has been passed to the callback, so both visits come
    // before the stop.
    EXPECT_EQ(visits, 2) << c.what;
    // Only the length of the message is compared, since a screen row can hold more text after it.
    EXPECT_EQ(st.row(25).substr(0, std::string(c.message).size()), c.message) << c.what;
  }
}

// A chain may lead to a record another station appended after the walk read the count.
TEST_F(OtherFiles, ALinkPastTheCountReadsTheCountAgain) {
  DocumentLineRecord a, b;
  a.product_code = "A";
  a.next_line = 3;
  write_file(4, OtherFile::DocumentLines, {encode(a)});
  std::vector<int32_t> seen;
  WalkDocumentLines(r, 4, 2, [&](int32_t k, const DocumentLineRecord&) {
    seen.push_back(k);
    // The count is still 1 when the walk starts, which makes 2 the last valid record. The append
    // happens inside the callback for record 2, before its link to 3 is followed; a walk that
    // trusted the old count would end there.
    if (k == 2) {
      // The record is written before the count that takes it in, so the count does not cover a
      // record that is not there yet.
      ft.write(4, 3, encode(b));
      ft.write_count(4, 2);
    }
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3}));
}

TEST_F(OtherFiles, DocumentLinesUseTheFourByteCount) {
  DocumentLineRecord a;
  a.product_code = "20-P-M-BLUE";
  a.quantity_ordered = 3;
  a.next_line = 0;
  write_file(4, OtherFile::DocumentLines, {encode(a)});
  // The file is closed before its bytes are read from the host, then opened again to check that
  // the count survives the round trip.
  ft.close(4);
  std::string header = read_host_file(st.data_file("IVBODY.RND")).substr(0, 4);
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte. The low byte of the count comes first.
  EXPECT_EQ(header, std::string("\1\0\0\0", 4));
  OpenOtherFile(r, 4, OtherFile::DocumentLines);
  EXPECT_EQ(ft.count(4), 1);
  std::vector<std::string> codes;
  WalkDocumentLines(r, 4, 2, [&](int32_t, const DocumentLineRecord& l) {
    codes.push_back(l.product_code);
    return true;
  });
  // The code comes back at its full field width: 11 characters are stored, 12 are read.
  EXPECT_EQ(codes, (std::vector<std::string>{"20-P-M-BLUE "}));
}

TEST_F(OtherFiles, BillOfMaterialSkipsDeletedLinesButFollowsThem) {
  // Chain from 2: deleted, WHEEL, deleted, SPOKE. Chain from 6: only deleted lines.
  write_file(5, OtherFile::BillOfMaterial,
             {bom(kDeletedComponentCode, 3), bom("WHEEL", 4), bom(kDeletedComponentCode, 5), bom("SPOKE", 0),
              bom(kDeletedComponentCode, 7), bom(kDeletedComponentCode, 0)});
  std::vector<int32_t> seen;
  WalkBillOfMaterial(r, 5, 2, [&](int32_t k, const BillOfMaterialLine&) {
    seen.push_back(k);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 5}));
  // The first line of this chain is deleted, so the answer depends on going on to WHEEL in record
  // 3. The chain from 6 runs out without a live line, and a start of 0 is no chain at all.
  EXPECT_TRUE(HasBillOfMaterial(r, 5, 2));
  EXPECT_FALSE(HasBillOfMaterial(r, 5, 6));
  EXPECT_FALSE(HasBillOfMaterial(r, 5, 0));
}

TEST_F(OtherFiles, JobsOfLiveIndexEntriesOnly) {
  JobRecord j1, j2;
  j1.job_number = "J00001";
  j1.job_status = "U";
  j2.job_number = "J00002";
  write_file(6, OtherFile::Jobs, {encode(j1), encode(j2)});
  // The second entry points to record 0 and is passed over. J00002 is still listed, because the
  // third entry leads to record 3 and the callback gets the number held in the job, not the key of
  // the entry.
  JobIndexEntry e1{"J00001", 2}, e2{"J00002", 0}, e3{"J00003", 3};
  write_file(7, OtherFile::JobIndex, {encode(e1), encode(e2), encode(e3)});
  std::vector<std::string> seen;
  WalkJobs(r, 7, 6, [&](int32_t, const JobRecord& j) {
    seen.push_back(j.job_number);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"J00001", "J00002"}));
}

TEST_F(OtherFiles, HistoryChainFollowsNextForParty) {
  ItemTransactionRecord a, b, c;
  a.product_code = "A";
  a.next_for_party = 4;
  b.product_code = "B";
  c.product_code = "C";
  c.next_for_party = 0;
  // This file is opened directly instead of through write_file, so its records and count are
  // written by hand in the same layout.
  ft.open(9, DataFileName(cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  ft.write(9, 2, encode(a));
  ft.write(9, 3, encode(b));
  ft.write(9, 4, encode(c));
  ft.write_count(9, 3);
  std::vector<int32_t> seen;
  WalkPartyHistory(r, 9, 2, [&](int32_t k, const ItemTransactionRecord&) {
    seen.push_back(k);
    return true;
  });
  // Record 2 links to 4, so record 3 is left out although it lies between them and is counted.
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 4}));
}

TEST_F(OtherFiles, SalesrepListSkipsDeleted) {
  SalesrepRecord a, b, c;
  a.salesrep_code = "JB";
  b.salesrep_code = kDeletedSalesrepCode;
  c.salesrep_code = "AK";
  write_file(10, OtherFile::Salesreps, {encode(a), encode(b), encode(c)});
  std::vector<std::string> codes;
  for (const auto& s : LoadSalesreps(r, 10)) codes.push_back(s.salesrep_code);
  // The list keeps file order, JB before AK, and the codes are padded to three characters.
  EXPECT_EQ(codes, (std::vector<std::string>{"JB ", "AK "}));
}

TEST_F(OtherFiles, EmptyFilesReadAsNoRecords) {
  // Nothing is written after the opening, so the readers must cope with files that have no records
  // yet.
  OpenOtherFile(r, 10, OtherFile::Salesreps);
  EXPECT_TRUE(LoadSalesreps(r, 10).empty());
  OpenOtherFile(r, 7, OtherFile::JobIndex);
  OpenOtherFile(r, 6, OtherFile::Jobs);
  int visits = 0;
  WalkJobs(r, 7, 6, [&](int32_t, const JobRecord&) { return ++visits, true; });
  EXPECT_EQ(visits, 0);
}

// ARCUSTS records 2..5; ARINDEX sorted, AROVER unsorted with a dead entry.
struct Parties : OtherFiles {
  // The base constructor has already set the drive and path. Files 1 to 3 serve the customers and
  // 4 and 5 the vendors, and the tests below pass these same numbers.
  Parties() {
    write_file(1, OtherFile::Customers,
               {customer("C00010", "Alpha Supplies"), customer("*@*@*@", "Gone Ltd"),
                customer("C00030", "Gamma Goods"), customer("C00040", "Delta Trading")});
    // C00020 points to record 3, whose customer carries the deleted marker; C00030 has record 0
    // and so counts as dead here.
    write_file(2, OtherFile::CustomerIndex, {entry("C00010", 2), entry("C00020", 3), entry("C00030", 0)});
    // The marker entry names record 9, past the last customer in record 5, so a search that
    // matched it would lead outside the data.
    write_file(3, OtherFile::CustomerOverflow,
               {entry("*@*@*@", 9), entry("C00040", 5), entry("C00030", 4), entry("C00050", 0)});
    write_file(4, OtherFile::Vendors, {vendor("ACME01", "Acme Wholesale"), vendor("*@*@*@", "Old Vendor")});
    write_file(5, OtherFile::VendorIndex, {entry("ACME01", 2), entry("OLD001", 3)});
  }
};

TEST_F(Parties, CustomerLookupTriesTheOverflowWhenTheIndexMisses) {
  struct Case {
    const char* code;
    bool found;
    int32_t record;
  } cases[] = {
      {"C00010", true, 2},  // in ARINDEX
      {"C00040", true, 5},  // only in AROVER
      {"C00030", true, 4},  // dead in ARINDEX, live in AROVER
      {"C00050", false, 0}, // dead in AROVER
      {"C00099", false, 0},
      {"C1", false, 0},
      {"*@*@*@", false, 0},  // a dead overflow entry's marker
  };
  for (const Case& c : cases) {
    PartyMatch m = FindCustomerEntry(r, 2, 3, c.code);
    EXPECT_EQ(m.found, c.found) << c.code;
    // The record number is compared only for a hit; what it holds after a miss is left open.
    if (c.found) {
      EXPECT_EQ(m.record, c.record) << c.code;
    }
  }
}

TEST_F(Parties, DeletedPartyIsRefusedThoughItsEntryPointsToIt) {
  // The entry search looks at the index alone and finds C00020, while the full lookup also reads
  // the customer record and turns it down.
  EXPECT_TRUE(FindCustomerEntry(r, 2, 3, "C00020").found);
  EXPECT_FALSE(LookUpCustomer(r, 2, 3, 1, "C00020").has_value());
  // The record number comes back through the optional last argument; the calls that do not need it
  // leave it out.
  int32_t rec = 0;
  auto c = LookUpCustomer(r, 2, 3, 1, "C00040", &rec);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(rec, 5);
  EXPECT_EQ(c->customer_name.substr(0, 13), "Delta Trading");

  auto v = LookUpVendor(r, 5, 4, "ACME01");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->vendor_name.substr(0, 14), "Acme Wholesale");
  // Vendors follow the same rule: the entry OLD001 leads to record 3, which holds a deleted
  // vendor.
  EXPECT_TRUE(FindVendorEntry(r, 5, "OLD001").found);
  EXPECT_FALSE(LookUpVendor(r, 5, 4, "OLD001").has_value());
  EXPECT_FALSE(LookUpVendor(r, 5, 4, "C00040").has_value());  // vendors have no overflow
}

TEST_F(OtherFiles, LookupsInEmptyFilesFindNothing) {
  OpenOtherFile(r, 1, OtherFile::Customers);
  OpenOtherFile(r, 2, OtherFile::CustomerIndex);
  OpenOtherFile(r, 3, OtherFile::CustomerOverflow);
  // With no entries in the index, the search goes on to an overflow that is just as empty, and
  // must still end in a plain miss.
  EXPECT_FALSE(LookUpCustomer(r, 2, 3, 1, "C00010").has_value());
  OpenOtherFile(r, 5, OtherFile::VendorIndex);
  EXPECT_FALSE(FindVendorEntry(r, 5, "ACME01").found);
}

}  // namespace
}  // namespace cvx
