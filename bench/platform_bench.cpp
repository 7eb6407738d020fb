// Screen rendering cost in bytes and time; whole-file locks and 256-byte record I/O per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/renderer.h"

namespace {

cvx::Screen colour_screen() {
  cvx::Screen s;
  for (int r = 1; r <= cvx::kRows; ++r)
    for (int c = 1; c <= cvx::kCols; ++c)
      s.set_cell(r, c, cvx::Cell{static_cast<uint8_t>(32 + (r * 7 + c) % 224), static_cast<uint8_t>((r + c / 8) & 0x7F)});
  s.locate(12, 40);
  s.show_cursor(true);
  return s;
}

void BM_RenderFullScreen(benchmark::State& state) {
  cvx::Screen s = colour_screen();
  cvx::Renderer r;
  size_t bytes = 0;
  for (auto _ : state) {
    r.invalidate();
    std::string out = r.render(s);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderFullScreen);

void BM_RenderOneChangedCell(benchmark::State& state) {
  cvx::Screen s = colour_screen();
  cvx::Renderer r;
  r.render(s);
  size_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    s.set_cell(12, 40, cvx::Cell{static_cast<uint8_t>('A' + (n++ & 1)), s.cell(12, 40).attr});
    std::string out = r.render(s);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderOneChangedCell);

struct TempFile {
  std::string dir, path;
  std::unique_ptr<cvx::FileSystem> fs = cvx::make_posix_file_system();
  std::unique_ptr<cvx::File> f;
  TempFile() {
    char tmpl[] = "/tmp/cvx-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    path = dir + "/INVENTOR";
    fs->open(path, cvx::Share::Shared, true, &f);
    std::string zero(256 * 1000, '\0');
    f->write(0, zero.data(), zero.size());
  }
  ~TempFile() {
    f.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_LockUnlock(benchmark::State& state) {
  TempFile t;
  for (auto _ : state) {
    if (t.f->lock() != cvx::FsStatus::Ok) state.SkipWithError("lock failed");
    t.f->unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlock);

void BM_RecordWrite(benchmark::State& state) {
  TempFile t;
  char rec[256] = {'x'};
  uint64_t n = 0;
  for (auto _ : state) {
    if (t.f->write((n++ * 397 % 1000) * 256, rec, sizeof rec) != cvx::FsStatus::Ok) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordWrite);

void BM_RecordRead(benchmark::State& state) {
  TempFile t;
  char rec[256];
  uint64_t n = 0;
  size_t got = 0;
  for (auto _ : state) {
    t.f->read((n++ * 397 % 1000) * 256, rec, sizeof rec, &got);
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordRead);

}  // namespace
