// The demo's outstanding orders for the item display: two orders and a credit note of the
// invoicing module for the elbow PL-3002 of division 01 (one order with two lines of it), an order
// of division 02, and a job of the job-costing module that makes the kit PL-KIT, whose bill of
// material uses the elbow. All dated in the demo's current period (June 95).
#pragma once

#include <string>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/ivfiles.h"
#include "formats/jcfiles.h"

namespace cvx::demo {

inline std::string demo_file_bytes(size_t length, const std::vector<std::string>& records, int count_bytes = 2) {
  std::string header(length, ' ');
  if (count_bytes == 4)
    codec::put_i32(header, 0, static_cast<int32_t>(records.size()));
  else
    codec::put_i16(header, 0, static_cast<int16_t>(records.size()));
  for (const std::string& r : records) header += r;
  return header;
}

inline std::string document_record(int16_t type, const std::string& number, const std::string& division,
                                   const std::string& date, const std::string& name, int32_t first_line) {
  DocumentHeaderRecord d;
  d.document_type = type;
  (type == kDocumentCreditNote ? d.credit_number : d.order_number) = number;
  d.division = division;
  d.document_date = date;
  d.bill_to_name = name;
  d.first_line = first_line;
  return encode(d);
}

inline std::string document_line_record(const std::string& code, float quantity, double amount, int32_t next) {
  DocumentLineRecord l;
  l.product_code = code;
  l.quantity_ordered = quantity;
  l.line_amount = amount;
  l.next_line = next;
  return encode(l);
}

// Writes IVTOP, IVBODY, JCINDEX, JCMASTER and BMMASTER into the directory `base` (ending in "/")
// with write_file(path, bytes).
template <class WriteFile>
void AddDemoOrders(const std::string& base, WriteFile write_file) {
  const auto document = document_record;
  const auto line = document_line_record;
  write_file(base + "IVTOP.RND",
             demo_file_bytes(kDocumentHeaderRecordLength,
                             {document(1, "100041", "01", "950605", "Riverside Plumbing Ltd", 2),
                              document(5, "200007", "01", "950609", "Riverside Plumbing Ltd", 5),
                              document(2, "100042", "01", "950612", "Hillcrest Builders", 6),
                              document(1, "100043", "02", "950612", "Northern Heating Co", 7)}));
  write_file(base + "IVBODY.RND",
             demo_file_bytes(kDocumentLineRecordLength,
                             {line("PL-3002", 40, 34.00, 3), line("PL-3001", 6, 57.60, 4), line("PL-3002", 25, 21.25, 0),
                              line("PL-3002", 5, 4.25, 0), line("PL-3002", 120, 96.00, 0), line("PL-3002", 30, 25.50, 0)},
                             4));
  BillOfMaterialLine b;
  b.parent_code = "PL-KIT";
  b.division = "01";
  b.reserved_text = "ASSY";
  b.component_code = "PL-3002";
  b.quantity = 4;
  write_file(base + "BMMASTER.RND", demo_file_bytes(kBillOfMaterialRecordLength, {encode(b)}));
  write_file(base + "JCINDEX.RND", demo_file_bytes(kJobIndexRecordLength, {encode(JobIndexEntry{"300012", 2})}));
  JobRecord j;
  j.job_number = "300012";
  j.job_status = "U";
  j.job_kind = "B";
  j.finished_good_code = "PL-KIT";
  j.scheduled_date = "950620";
  j.job_quantity = 10;
  write_file(base + "JCMASTER.RND", demo_file_bytes(kJobRecordLength, {encode(j)}));
}

}  // namespace cvx::demo
