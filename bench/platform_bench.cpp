// The platform layer beside its floors: screen bytes and time, whole-file locks, 256-byte record
// reads and writes, and opens by the system's own name in a small and a large data directory.
// Each library figure has a baseline that does the same with raw system calls; the real system
// calls of both are counted by the kernel (bench/syscall_count.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "bench/syscall_count.h"
#include "lib/base/context_block.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/files.h"
#include "platform/renderer.h"
#include "platform/test_station.h"

namespace {

using cvx::bench::SyscallCount;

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

// A keystroke in a field: one cell changes, the cursor is put back. With the colour kept the
// terminal needs no colour sequence (arg 0); a cell of another colour than the last one drawn
// needs one before it and one back after it (arg 1).
void BM_RenderOneChangedCell(benchmark::State& state) {
  const bool new_colour = state.range(0) != 0;
  cvx::Screen s = colour_screen();
  cvx::Renderer r;
  r.render(s);
  const uint8_t attr = s.cell(12, 40).attr;
  size_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    const bool odd = (n++ & 1) != 0;
    const uint8_t a = new_colour && odd ? static_cast<uint8_t>(attr ^ 0x07) : attr;
    s.set_cell(12, 40, cvx::Cell{static_cast<uint8_t>('A' + odd), a});
    std::string out = r.render(s);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(new_colour ? "colour changes" : "colour stays");
}
BENCHMARK(BM_RenderOneChangedCell)->Arg(0)->Arg(1);

struct TempFile {
  std::string dir, path;
  std::unique_ptr<cvx::FileSystem> fs = cvx::make_posix_file_system();
  std::unique_ptr<cvx::File> f;
  explicit TempFile(cvx::Share share = cvx::Share::Shared) {
    char tmpl[] = "/tmp/cvx-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    path = dir + "/INVENTOR";
    fs->open(path, share, true, &f);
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
  SyscallCount sys;
  sys.start();
  for (auto _ : state) {
    if (t.f->lock() != cvx::FsStatus::Ok) state.SkipWithError("lock failed");
    t.f->unlock();
  }
  state.SetItemsProcessed(state.iterations());
  sys.stop();
  sys.report(state, "syscalls", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LockUnlock);

// The floor of a lock and unlock: the two fcntl calls themselves.
void BM_LockUnlockRaw(benchmark::State& state) {
  TempFile t;
  const int fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl {};
  fl.l_whence = SEEK_SET;
  fl.l_start = 0x7000000000000001LL;
  fl.l_len = 1;
  for (auto _ : state) {
    fl.l_type = F_WRLCK;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) state.SkipWithError("lock failed");
    fl.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &fl);
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlockRaw);

// A record write: arg 0 on a shared file without the whole-file lock (the write is fenced by the
// two guard fcntl calls that keep it out of another station's lock), arg 1 under the whole-file
// lock (no guard), arg 2 on a file opened exclusively (no other station can have it open).
void BM_RecordWrite(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TempFile t(mode == 2 ? cvx::Share::Exclusive : cvx::Share::Shared);
  if (mode == 1) t.f->lock();
  char rec[256] = {'x'};
  uint64_t n = 0;
  SyscallCount sys;
  sys.start();
  for (auto _ : state) {
    if (t.f->write((n++ * 397 % 1000) * 256, rec, sizeof rec) != cvx::FsStatus::Ok) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(mode == 0 ? "shared, guarded" : mode == 1 ? "under the lock" : "exclusive");
  sys.stop();
  sys.report(state, "syscalls", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RecordWrite)->Arg(0)->Arg(1)->Arg(2);

void BM_RecordWriteRaw(benchmark::State& state) {
  TempFile t;
  const int fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC);
  char rec[256] = {'x'};
  uint64_t n = 0;
  for (auto _ : state) {
    if (::pwrite(fd, rec, sizeof rec, static_cast<off_t>((n++ * 397 % 1000) * 256)) != 256)
      state.SkipWithError("write failed");
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordWriteRaw);

void BM_RecordRead(benchmark::State& state) {
  TempFile t;
  char rec[256];
  uint64_t n = 0;
  size_t got = 0;
  SyscallCount sys;
  sys.start();
  for (auto _ : state) {
    t.f->read((n++ * 397 % 1000) * 256, rec, sizeof rec, &got);
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
  sys.stop();
  sys.report(state, "syscalls", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RecordRead);

void BM_RecordReadRaw(benchmark::State& state) {
  TempFile t;
  const int fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC);
  char rec[256];
  uint64_t n = 0;
  for (auto _ : state) {
    if (::pread(fd, rec, sizeof rec, static_cast<off_t>((n++ * 397 % 1000) * 256)) != 256)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(rec);
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordReadRaw);

// A data directory of `others` files besides INVENTOR.RND, as a real installation has.
void fill_data_dir(cvx::TestStation& st, int others) {
  cvx::write_host_file(st.data_file("INVENTOR.RND"), std::string(256, ' '));
  for (int i = 0; i < others; ++i) cvx::write_host_file(st.data_file("OTHER" + std::to_string(i) + ".RND"), "");
}

// A program's open and close of a data file by its system name ("F:\INVENTOR.RND", the name
// mapped to the host and matched without regard to case), with `others` more files in the
// data directory.
void BM_OpenBySystemName(benchmark::State& state) {
  cvx::TestStation st;
  fill_data_dir(st, static_cast<int>(state.range(0)));
  cvx::ContextBlock cb;
  cvx::Run r(cb, st, "ZQMT");
  SyscallCount sys;
  sys.start();
  for (auto _ : state) {
    r.files().open(1, "F:\\INVENTOR.RND", 256);
    r.files().close(1);
  }
  state.SetItemsProcessed(state.iterations());
  sys.stop();
  sys.report(state, "syscalls", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OpenBySystemName)->Arg(5)->Arg(1000);

// Its floor: open, the share-mode lock and close of the host path itself.
void BM_OpenRaw(benchmark::State& state) {
  cvx::TestStation st;
  fill_data_dir(st, static_cast<int>(state.range(0)));
  const std::string path = st.data_file("INVENTOR.RND");
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0x7000000000000000LL;
  fl.l_len = 1;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &fl) != 0) state.SkipWithError("open failed");
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenRaw)->Arg(5)->Arg(1000);

}  // namespace
