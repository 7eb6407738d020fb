// The period-end jobs on a full installation: the history purge over 200,000 history records of
// 32,767 items and 5,000 customers, and the year-end closing over 32,767 items. Each iteration
// writes the files afresh (not timed) and runs the job; the counters are the library's file calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "platform/counting_fs.h"
#include "utilities/zqpg/zqpg.h"
#include "utilities/zqye/zqye.h"

namespace cvx {
namespace {

// The fixture files hold one item fewer than this, kItems - 1 = 32,766. Item i sits in record i +
// 2, so the last one, i = 32,765, lands in record 32,767, the largest value an int16_t holds.
constexpr int kItems = 32767;
constexpr int kHistory = 200000;
constexpr int kCustomers = 5000;

ContextBlock block() {
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\";
  return cb;
}

// Zero padding makes text order equal numeric order, so entries appended by rising i are already
// sorted and INDEX needs no sort.
std::string code_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "P%06d", i);
  return b;
}

std::string customer_of(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "C%05d", i);
  return b;
}

void write_file(TestStation& st, const std::string& name, const std::string& bytes) {
  write_host_file(st.data_file(name), bytes);
}

// Items 2 .. kItems + 1 (the last record a 2-byte pointer names is 32,767, so the first 32,766
// items are indexed), INDEX sorted, the customers with their index.
void write_items_and_parties(TestStation& st) {
  InventoryHeader h = new_inventory_header("01", "950101");
  h.item_count = kItems - 1;
  std::string inv = encode(h);
  // Record 1 is a blank record with the count in its first two bytes, which is why the pointers
  // below start at 2.
  std::string ix(kIndexRecordLength, ' ');
  codec::put_i16(ix, 0, static_cast<int16_t>(kItems - 1));
  for (int i = 0; i < kItems - 1; ++i) {
    ItemRecord it = new_item_record(code_of(i), "01", "U", 0);
    // The remainders make many items share a record number: item 250 gets 52, 52 and 2.
    it.sales_rec_year1 = static_cast<int16_t>(i % 100 + 2);
    it.sales_rec_year2 = static_cast<int16_t>(i % 200 + 2);
    it.sales_rec_year3 = static_cast<int16_t>(i % 50 + 2);
    inv += encode(it);
    ix += encode(IndexEntry{PadRight(code_of(i), 12), "01", static_cast<int16_t>(i + 2)});
  }
  write_file(st, "INVENTOR.RND", inv);
  write_file(st, "INDEX.RND", ix);
  write_file(st, "INOVER.RND", "");

  std::string cust(kCustomerRecordLength, ' ');
  codec::put_i16(cust, 0, kCustomers);
  std::string arix(kPartyIndexRecordLength, ' ');
  codec::put_i16(arix, 0, kCustomers);
  for (int c = 0; c < kCustomers; ++c) {
    // Decoding a blank record gives every field its blank value, and only the two codes are then
    // filled in.
    CustomerRecord r = decode_customer_record(std::string(kCustomerRecordLength, ' '));
    r.account_code = customer_of(c);
    r.customer_code = customer_of(c);
    cust += encode(r);
    arix += encode(PartyIndexEntry{customer_of(c), static_cast<int16_t>(c + 2)});
  }
  write_file(st, "ARCUSTS.RND", cust);
  write_file(st, "ARINDEX.RND", arix);
  for (const char* f : {"AROVER.RND", "APINDEX.RND", "APVEND.RND"}) write_file(st, f, "");
}

void write_history(TestStation& st) {
  std::string hist(kHistoryRecordLength, ' ');
  // The count takes four bytes here because 200,000 does not fit in the two used for the other
  // files.
  codec::put_i32(hist, 0, kHistory);
  hist.reserve(static_cast<size_t>(kHistory + 1) * kHistoryRecordLength);
  for (int k = 0; k < kHistory; ++k) {
    ItemTransactionRecord t;
    // The modulus keeps to the indexed items, so each has six or seven records, and each customer
    // has exactly 40. Both moduli are even, so odd-numbered items and customers get only "AR"
    // records.
    t.product_code = code_of(k % (kItems - 1));
    t.division = "01";
    t.trans_type = 1;
    t.source_module = k % 2 ? "AR" : "IN";
    t.party_code = customer_of(k % kCustomers);
    // Half the records lie before the cut-off.
    t.posting_date = k < kHistory / 2 ? "950110" : "950610";
    hist += encode(t);
  }
  write_file(st, "INBKET.RND", hist);
}

void BM_HistoryPurge(benchmark::State& state) {
  CountingStation st;
  ContextBlock cb = block();
  write_items_and_parties(st);
  FileCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    // The purge changes the history, so each pass needs a fresh file; the items and customers are
    // written once, before the loop.
    write_history(st);
    st.counting.clear();
    state.ResumeTiming();
    // Construction is timed with the job. The destructor is timed too, as it runs after
    // ResumeTiming, but its file calls come after the counts are taken.
    cvx::Run r(cb, st, "ZQPG");
    zqpg::PurgeHistory(r, "950601");
    state.PauseTiming();
    // Assigned, not added up, so the counters show the last pass and not a mean.
    counts = st.counting.total();
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(counts.reads);
  state.counters["writes"] = static_cast<double>(counts.writes);
}
BENCHMARK(BM_HistoryPurge)->Unit(benchmark::kMillisecond);

void BM_YearEndClosing(benchmark::State& state) {
  CountingStation st;
  ContextBlock cb = block();
  FileCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    // Written inside the loop, unlike in the purge, so each closing starts from the same item
    // records.
    write_items_and_parties(st);
    for (const char* f : {"INSALE94.RND", "INSALE95.RND", "INSALE96.RND"}) write_file(st, f, std::string(400, ' '));
    st.counting.clear();
    state.ResumeTiming();
    cvx::Run r(cb, st, "ZQYE");
    zqye::YearCodes codes;
    // These match the digits ending the INSALE file names written above; change both together.
    codes.code = {"94", "95", "96"};
    zqye::CloseYear(r, codes);
    state.PauseTiming();
    counts = st.counting.total();
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(counts.reads);
  state.counters["writes"] = static_cast<double>(counts.writes);
}
BENCHMARK(BM_YearEndClosing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
