/*
 * Holds, empties, deletes and names the files of jobs that rebuild shared data. Such a job checks
 * its codes first, then takes the exclusive hold, reads the old file and fills a work copy. For
 * the product index, unfinished shuffles and overflow entries are dealt with through the shuffle
 * routines, so that the job does not work from a partial index.
 */
#include "lib/data/bulk_job.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "formats/index.h"
#include "lib/base/errors.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/product_index.h"

namespace cvx {

void OpenForBulkJob(Run& r, int n, const std::string& base_name, size_t len, int count_bytes) {
  r.files().open(n, DataFileName(r.cb, base_name), len, Share::Exclusive, count_bytes);
}

void DeleteHeldFile(Run& r, int n) {
  const std::string host = r.st.host_path(r.files().system_name(n));
  with_retry(r, [&] { return err::code_for(r.st.fs().remove(host), err::Action::Other); });
  r.files().close(n);
}

void OpenBulkWorkCopy(Run& r, int n, const std::string& base_name, size_t len, int count_bytes) {
  FileTable& ft = r.files();
  ft.open(n, WorkFileName(r.cb, base_name), len, Share::Exclusive, count_bytes);
  // The cut comes after the exclusive open, so a copy that another job is still writing is not
  // emptied.
  ft.truncate(n, 0);
}

std::string OpenTaggedWorkFile(Run& r, int n, const std::string& program_code, size_t len) {
  std::string tag = PadRight(r.cb.work_tag, 4);
  // A tag that does not begin with a number counts as 0.
  int seconds = std::atoi(tag.c_str());
  for (int tries = 0; tries < 6000; ++tries) {
    const std::string name = WorkFileName(r.cb, program_code + tag);
    std::unique_ptr<File> probe;
    // The probe asks the file system directly: a name in use comes back as a status, and the error
    // handler does not stop to wait.
    if (r.st.fs().open(r.st.host_path(name), Share::Exclusive, true, &probe) == FsStatus::Ok) {
      // Let go of the probe first, or its own hold would stand in the way of the open below.
      probe.reset();
      r.cb.work_tag = tag;
      r.files().open(n, name, len, Share::Exclusive);
      return name;
    }
    // The tags run in a ring: 5999 is followed by 0000.
    seconds = (seconds + 1) % 6000;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", seconds);
    tag = buf;
  }
  // Every tag in use: the error handler waits for the first one.
  const std::string name = WorkFileName(r.cb, program_code + tag);
  r.files().open(n, name, len, Share::Exclusive);
  return name;
}

bool MergeOverflowFirst(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  int32_t keys = 0;
  {
    // The lock covers only the look at the count and is released before the shuffle starts.
    ScopedFileLock lock(r, px.overflow_file);
    // Record 1 holds the count, so a file of one record or none has no entries and its count is
    // not read.
    keys = ft.records_in_file(px.overflow_file) > 1 ? ft.count(px.overflow_file) : 0;
  }
  if (keys == 0) return false;
  ShuffleProductIndex(r, px);
  return true;
}

void HoldProductIndex(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  // The check is repeated under the hold; when a shuffle is found pending, both files are let go
  // and the round starts again.
  for (;;) {
    FinishInterruptedShuffle(r, px);
    ft.close(px.index_file);
    ft.close(px.overflow_file);
    OpenForBulkJob(r, px.index_file, "INDEX", kIndexRecordLength);
    OpenForBulkJob(r, px.overflow_file, "INOVER", kIndexRecordLength);
    // Another station's shuffle may have been stopped before the hold.
    if (!ShuffleCopyPending(r, px)) return;
    ft.close(px.index_file);
    ft.close(px.overflow_file);
  }
}

bool FileNameCodesUsable(Run& r, const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    if (IsFileNameCode(code)) continue;
    ShowMessageAndWait(r, "The code \"" + code + "\" cannot name a data file. Nothing has been changed.", 24, 0);
    return false;
  }
  return true;
}

}  // namespace cvx
