// The bulk changers over a full index of 32,766 items and one alias (32,767 entries): ZQPA's
// mark-up on the latest cost over every item, and ZQTR's pass over every item of the division,
// each timed from the last answer to the program's next key or its end, with the library's file
// calls of that stretch. ZQTR holds the INDEX and INVENTOR locks for its whole pass, so its figure
// is what another station that looks items up or saves one waits at most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "items/zqpa/test_support.h"
#include "items/zqpa/zqpa.h"
#include "items/zqtr/zqtr.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

using namespace pricetax_test;

// Times each key the program asks for, with the file calls made until then.
struct TimingKeyboard : Keyboard {
  struct Mark {
    std::chrono::steady_clock::time_point at;
    int64_t reads = 0, writes = 0;
  };
  TimingKeyboard(Keyboard& inner, const CountingFileSystem& fs) : inner_(inner), fs_(fs) {}
  Mark now() const {
    Mark m{std::chrono::steady_clock::now()};
    for (const auto& [name, c] : fs_.by_file) {
      m.reads += c.reads;
      m.writes += c.writes;
    }
    return m;
  }
  std::string read_key() override {
    marks.push_back(now());
    return inner_.read_key();
  }
  std::optional<std::string> poll_key() override {
    const Mark m = now();
    std::optional<std::string> k = inner_.poll_key();
    if (k) marks.push_back(m);
    return k;
  }
  void bell() override { inner_.bell(); }
  Keyboard& inner_;
  const CountingFileSystem& fs_;
  std::vector<Mark> marks;
};

struct BenchStation : CountingStation {
  BenchStation() : timing(keyboard, counting) { keys_ = &timing; }
  TimingKeyboard timing;
};

constexpr int kItems = 32766;

std::string item_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", 4 * i);
  return buf;
}

void write_data(TestStation& st) {
  std::vector<ItemRecord> items;
  for (int i = 0; i < kItems; ++i) {
    ItemRecord it = item(item_code(i), "01");
    it.cost_1 = 1 + i % 50;
    it.cost_2 = 2 + i % 40;
    it.list_price = 5;
    it.default_tax_rate = 7;
    items.push_back(it);
  }
  items[0].vendor_product_code = "P000001";
  write_inventory(st, items, true, {entry("P000001", "01", 2)});
}

struct Stretch {
  double seconds = 0;
  int64_t reads = 0, writes = 0;
  void add(const TimingKeyboard::Mark& from, const TimingKeyboard::Mark& to) {
    seconds += std::chrono::duration<double>(to.at - from.at).count();
    reads += to.reads - from.reads;
    writes += to.writes - from.writes;
  }
  void report(benchmark::State& state, const std::string& name, double runs) const {
    state.counters[name + "_ms"] = seconds * 1e3 / runs;
    state.counters[name + "_reads"] = static_cast<double>(reads) / runs;
    state.counters[name + "_writes"] = static_cast<double>(writes) / runs;
  }
};

// ZQPA: the whole index, option 2, the list price and price 1 at 10 %, then Esc at the first
// prompt once the walk is done.
void BM_ZqpaLatestCostOverAllItems(benchmark::State& state) {
  BenchStation st;
  write_sysparam(st, {"01"});
  write_data(st);
  const std::string script = "{Enter}{Enter}{Enter}{Enter}Y" "2" "YYNNN" "Y" "10{Enter}10{Enter}Y";
  Stretch walk;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    st.type(script + "{Esc}");
    st.timing.marks.clear();
    ContextBlock cb = block();
    state.ResumeTiming();
    const RunResult res = run_program(st, cb, "ZQPA", run_zqpa);
    state.PauseTiming();
    const auto& m = st.timing.marks;
    if (res.kind != ProgramEnd::Kind::Chain || m.size() < 2) {
      state.SkipWithError("the run did not go as scripted");
      break;
    }
    // From the last "Y" to the first prompt of the next selection.
    walk.add(m[m.size() - 2], m[m.size() - 1]);
    ++runs;
    state.ResumeTiming();
  }
  if (runs > 0) walk.report(state, "walk", static_cast<double>(runs));
}
BENCHMARK(BM_ZqpaLatestCostOverAllItems)->Unit(benchmark::kMillisecond);

// ZQTR: division 01, every line, code and vendor, any old rate, new rate 9.
void BM_ZqtrPassOverAllItems(benchmark::State& state) {
  BenchStation st;
  write_sysparam(st, {"01"});
  write_data(st);
  const std::string script = "{Enter}{Enter}{Enter}{Enter}{Enter}{Tab}{Enter}{Tab}9{Enter}Y";
  Stretch pass;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    st.type(script);
    st.timing.marks.clear();
    ContextBlock cb = block();
    state.ResumeTiming();
    const RunResult res = run_program(st, cb, "ZQTR", run_zqtr);
    state.PauseTiming();
    const TimingKeyboard::Mark end = st.timing.now();
    if (res.kind != ProgramEnd::Kind::Chain || st.timing.marks.empty()) {
      state.SkipWithError("the run did not go as scripted");
      break;
    }
    // From the "Y" to the chain: the pass under both locks and the leaving.
    pass.add(st.timing.marks.back(), end);
    ++runs;
    state.ResumeTiming();
  }
  if (runs > 0) pass.report(state, "pass", static_cast<double>(runs));
}
BENCHMARK(BM_ZqtrPassOverAllItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
