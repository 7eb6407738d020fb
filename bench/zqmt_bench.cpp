// Item maintenance over a full data directory: a station runs ZQMT on a script that types an
// item's code, reaches its screen, answers "No change" and leaves. Timed per run, with the record
// reads of each stage: start-up, the look-up (from the code's Enter to the option window) and the
// leaving (from Esc at the code field to the chain to the menu).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "items/zqmt/test_support.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

using namespace zqmt_test;

using CountsByFile = std::map<std::string, FileCounts>;

// Notes the counts and the time whenever the program takes a key, so that the stages between two
// keys can be told apart.
struct MarkingKeyboard : Keyboard {
  struct Mark {
    std::chrono::steady_clock::time_point at;
    CountsByFile counts;
    std::string top_row;  // the item screen shows the code on row 1
  };
  MarkingKeyboard(Keyboard& inner, const CountingFileSystem& fs, const Screen& screen)
      : inner_(inner), fs_(fs), screen_(screen) {}
  std::string read_key() override {
    marks.push_back({std::chrono::steady_clock::now(), fs_.by_file, screen_.row_text(1)});
    return inner_.read_key();
  }
  // The option window takes a key typed ahead by polling.
  std::optional<std::string> poll_key() override {
    Mark m{std::chrono::steady_clock::now(), fs_.by_file, screen_.row_text(1)};
    std::optional<std::string> k = inner_.poll_key();
    if (k) marks.push_back(std::move(m));
    return k;
  }
  void bell() override { inner_.bell(); }
  Keyboard& inner_;
  const CountingFileSystem& fs_;
  const Screen& screen_;
  std::vector<Mark> marks;
};

struct BenchStation : CountingStation {
  BenchStation() : marking(keyboard, counting, screen_mem) { keys_ = &marking; }
  MarkingKeyboard marking;
};

// Item i is record i + 2; a 2-byte pointer reaches record 32,767, so 32,766 items. INDEX holds
// their codes and one vendor-code alias, 32,767 entries, the most its count can say.
constexpr int kItems = 32766;

std::string item_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", 4 * i);
  return buf;
}

void write_data(TestStation& st) {
  write_sysparam(st, {"01"});
  std::vector<ItemRecord> items;
  std::vector<IndexEntry> keys;
  for (int i = 0; i < kItems; ++i) {
    items.push_back(new_item_record(item_code(i), "01", "U", 0));
    items.back().description = std::string("ITEM ") + item_code(i);
    keys.push_back(entry(item_code(i), "01", i + 2));
  }
  items[0].vendor_product_code = "P000001";
  keys.push_back(entry("P000001", "01", 2));
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  write_items(st, header(), items);
  write_index(st, "INDEX.RND", keys);
  write_host_file(st.data_file("INOVER.RND"), "");  // as the last shuffle left it
}

struct Stage {
  double seconds = 0;
  CountsByFile counts;
  void add(const MarkingKeyboard::Mark& from, const MarkingKeyboard::Mark& to) {
    seconds += std::chrono::duration<double>(to.at - from.at).count();
    for (const auto& [name, c] : to.counts) {
      const auto was = from.counts.find(name);
      const FileCounts before = was == from.counts.end() ? FileCounts{} : was->second;
      counts[name].reads += c.reads - before.reads;
      counts[name].writes += c.writes - before.writes;
    }
  }
  void report(benchmark::State& state, const std::string& stage, double runs) const {
    state.counters[stage + "_us"] = seconds * 1e6 / runs;
    int64_t reads = 0, writes = 0;
    for (const auto& [name, c] : counts) {
      reads += c.reads;
      writes += c.writes;
    }
    state.counters[stage + "_reads"] = static_cast<double>(reads) / runs;
    if (writes > 0) state.counters[stage + "_writes"] = static_cast<double>(writes) / runs;
  }
  double reads_of(const std::string& file) const {
    const auto it = counts.find(file);
    return it == counts.end() ? 0 : static_cast<double>(it->second.reads);
  }
};

void BM_ZqmtFindItem(benchmark::State& state) {
  BenchStation st;
  write_data(st);
  std::mt19937 rng(7);
  Stage whole, start, lookup, leave;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string code = item_code(static_cast<int>(rng() % kItems));
    // The code, Enter, "No change" from the option window, Esc at the code field.
    st.type(code + "{Enter}3{Esc}");
    const size_t enter = code.size();
    st.marking.marks.clear();
    ContextBlock cb = block();
    const MarkingKeyboard::Mark begin{std::chrono::steady_clock::now(), st.counting.by_file, {}};
    state.ResumeTiming();
    const RunResult res = run_program(st, cb, "ZQMT", run_zqmt);
    state.PauseTiming();
    const MarkingKeyboard::Mark end{std::chrono::steady_clock::now(), st.counting.by_file, {}};
    const auto& m = st.marking.marks;
    if (res.kind != ProgramEnd::Kind::Chain || m.size() != enter + 3 ||
        m[enter + 1].top_row.find(code) == std::string::npos) {
      state.SkipWithError("the run did not go as scripted");
      break;
    }
    whole.add(begin, end);
    start.add(begin, m[0]);
    lookup.add(m[enter], m[enter + 1]);
    leave.add(m[enter + 2], end);
    ++runs;
    state.ResumeTiming();
  }
  if (runs == 0) return;
  const double n = static_cast<double>(runs);
  whole.report(state, "run", n);
  start.report(state, "start", n);
  lookup.report(state, "lookup", n);
  state.counters["lookup_index_reads"] = lookup.reads_of("INDEX.RND") / n;
  state.counters["lookup_item_reads"] = lookup.reads_of("INVENTOR.RND") / n;
  leave.report(state, "leave", n);
  // The library's read calls; the leaving check reads INDEX in blocks of 4,096 entries.
  state.counters["leave_index_reads"] = leave.reads_of("INDEX.RND") / n;
}
BENCHMARK(BM_ZqmtFindItem)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
