// A register site for the serial-number tests: SITE.INI, items under INDEX, and the files opened
// on the numbers ZQSN uses.
#pragma once

#include <string>
#include <vector>

#include "formats/inserial.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/serial_file.h"
#include "transactions/zqsn/register.h"
#include "transactions/zqtx/test_support.h"

namespace cvx::zqsn_test {

using namespace zqtx_test;

inline void make_register_site(TestStation& st) {
  write_host_file(st.data_file("SITE.INI"), "serial form = register\n");
}

// The four files as ZQSN opens them.
struct Opened {
  Opened(TestStation& st, ContextBlock& cb) : r(cb, st, "ZQSN") {
    r.files().open(zqsn::kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(zqsn::kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    OpenSerialFile(r, zqsn::kSerialFile, SerialForm::Register);
    r.files().open(zqsn::kHistoryFile, DataFileName(cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  }
  cvx::Run r;
};

inline int32_t serial_count(TestStation& st) {
  const std::string h = record_of(st, "INSERIAL.RND", kSerialNumberRecordLength, 1);
  return h.empty() ? 0 : codec::get_i32(h, 0);
}

inline SerialNumberRecord serial_at(TestStation& st, int k) {
  return decode_serial_number_record(record_of(st, "INSERIAL.RND", kSerialNumberRecordLength, k));
}

// The item's numbers along its chain (deleted ones as the marker).
inline std::vector<std::string> chain_numbers(TestStation& st, int item_record) {
  std::vector<std::string> out;
  for (int32_t k = item_at(st, item_record).serial_first; k > 1 && out.size() < 100000;
       k = serial_at(st, k).next_for_item)
    out.push_back(serial_at(st, k).serial_number);
  return out;
}

inline SerialNumberRecord number_form(const std::string& number, float qty, double cost) {
  SerialNumberRecord n;
  n.serial_number = number;
  n.description = "WIDGET";
  n.country_of_origin = "U";
  n.vendor_code = "VEN1";
  n.vendor_product_code = "VP-1";
  n.bin_location = "B1";
  n.quantity = qty;
  n.cost = cost;
  n.date_received = "910310";
  n.expiry_date = "      ";
  return n;
}

}  // namespace cvx::zqsn_test
