/*
 * Closes the demo year and then purges old history in one test station, checking the record files
 * that each program leaves. The purge runs on the files as the closing left them, and what was
 * read before the first run is the yardstick for both.
 */
#include "tools/demo_periodend.h"

#include <gtest/gtest.h>

#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/data/sysparam.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"
#include "tools/demo_data.h"

namespace cvx {
namespace {

// On the demo data a user closes the year, then purges the history before June 1995 (none yet: the
// demo's history is of June, and the rest comes from its postings).
TEST(DemoPeriodEnd, TheDemoYearClosesAndItsOldHistoryIsPurged) {
  TestStation st;
  demo::WriteDemoData(st.data_dir());
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.user_level = "9";
  cb.accounting_date = "950615";
  {
    cvx::Run r(cb, st, "CORVANEX");
    LoadSystemParameters(r, 4);
  }
  const std::string current = read_host_file(st.data_file("INSALE95.RND"));
  // Reads the file anew at each call, so it shows what the last program wrote; record 22 starts at
  // byte 21 * 256 = 5376.
  auto item = [&](int k) {
    return decode_item_record(read_host_file(st.data_file("INVENTOR.RND")).substr(static_cast<size_t>(k - 1) * 256, 256));
  };
  const ItemRecord before = item(22);
  const int32_t held = decode_history_header(read_host_file(st.data_file("INBKET.RND"))).record_count;

  st.type("Y");
  EXPECT_EQ(run_program(st, cb, "ZQYE").target, "MENU");
  // The closing moves figures down a year: the bytes of 95 must now stand in 94, and each item
  // pointer moves one year slot down with them.
  EXPECT_EQ(read_host_file(st.data_file("INSALE94.RND")), current);
  EXPECT_EQ(item(22).sales_rec_year1, before.sales_rec_year2);
  EXPECT_EQ(item(22).sales_rec_year2, before.sales_rec_year3);
  EXPECT_EQ(item(22).sales_rec_year3, 0);
  EXPECT_EQ(item(2).sales_rec_year2, 0);

  st.type("{Enter}Y");  // the default cut-off, 95.05.31
  EXPECT_EQ(run_program(st, cb, "ZQPG").target, "MENU");
  const std::string hist = read_host_file(st.data_file("INBKET.RND"));
  // An assertion, since the loop below cuts records up to held + 1 out of these bytes; the extra
  // one is the header.
  ASSERT_EQ(hist.size(), static_cast<size_t>(held + 1) * kHistoryRecordLength);
  EXPECT_EQ(decode_history_header(hist).record_count, held);
  // Dates are yymmdd text, so comparing strings compares days.
  for (int32_t k = 2; k <= held + 1; ++k)
    EXPECT_GE(decode_item_transaction_record(std::string_view(hist).substr(static_cast<size_t>(k - 1) * kHistoryRecordLength,
                                                                          kHistoryRecordLength))
                  .posting_date,
              "950601")
        << k;
}

}  // namespace
}  // namespace cvx
