// The utilities' bulk jobs on full files: a product code changed over 32,767 items, 200,000
// history records and a record file of each other kind; a division of 16,000 items copied into
// another and merged into an index of 16,000 entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/data/sysparam_test_support.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"
#include "utilities/zqmd/zqmd.h"
#include "utilities/zqtl/code_change.h"

namespace cvx {
namespace {

std::string code_of(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", i);
  return std::string(buf) + "     ";
}

ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  testing_support::set_fiscal_years(cb);
  return cb;
}

// items in division 01, indexed in code order.
void write_items(TestStation& st, int items) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(items);
  std::string inv = encode(h), index = encode(IndexHeader{static_cast<int16_t>(items), std::string(14, ' ')});
  for (int i = 0; i < items; ++i) {
    inv += encode(new_item_record(code_of(i), "01", "U", 0));
    index += encode(IndexEntry{code_of(i), "01", static_cast<int16_t>(i + 2)});
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), index);
}

// A file of `records` records of `length` bytes, the codes of the items in turn at offset `at`.
void write_code_file(TestStation& st, const char* name, size_t length, int count_bytes, int records, size_t at) {
  std::string out(length, ' ');
  if (count_bytes == 4)
    codec::put_i32(out, 0, records);
  else
    codec::put_i16(out, 0, static_cast<int16_t>(records));
  out.reserve(static_cast<size_t>(records + 1) * length);
  for (int k = 0; k < records; ++k) {
    std::string rec(length, '.');
    rec.replace(at, 12, code_of(k % 32767));
    out += rec;
  }
  write_host_file(st.data_file(name), out);
}

void BM_ChangeProductCode(benchmark::State& state) {
  TestStation st;
  testing_support::write_sysparam(st, {"01", "02"});
  write_items(st, 32767);
  write_code_file(st, "INBKET.RND", 200, 4, 200000, 0);
  for (const char* y : {"INSALE90.RND", "INSALE91.RND", "INSALE92.RND"}) write_code_file(st, y, 400, 2, 32767, 0);
  write_code_file(st, "INSERIAL.RND", 120, 4, 20000, 0);
  write_code_file(st, "IVBODY.RND", 170, 4, 20000, 18);
  write_code_file(st, "BMMASTER.RND", 82, 2, 10000, 0);
  write_code_file(st, "POBODY.RND", 256, 2, 10000, 6);
  bool back = false;
  for (auto _ : state) {
    // There and back again, so that every run finds its current code.
    const std::string from = back ? "NEWCODE" : "P016000", to = back ? "P016000" : "NEWCODE";
    st.type(from + "{Enter}" + to + "{Enter}Y");
    ContextBlock cb = block();
    Run r(cb, st, "ZQTL");
    ChangeProductCode(r);
    back = !back;
  }
}
BENCHMARK(BM_ChangeProductCode)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CopyDivision(benchmark::State& state) {
  TestStation st;
  testing_support::write_sysparam(st, {"01", "02"});
  for (auto _ : state) {
    state.PauseTiming();
    write_items(st, 16000);
    state.ResumeTiming();
    ContextBlock cb = block();
    Run r(cb, st, "ZQMD");
    zqmd::CopyDivision(r, "01", "02");
    zqmd::MergeCopyOverflow(r);
  }
}
BENCHMARK(BM_CopyDivision)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cvx
