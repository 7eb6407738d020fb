// Record files: fixed-length records by number in files of the data directory, opened under file
// numbers 1-49 and 99 (50-98 are the suite's own and never the module's).
//
// Record 1 is the header; its first field is the record count N (2 bytes, or 4 in INBKET, INSERIAL
// and IVBODY: the opener says which); data records are 2 to N+1. A file of length 0 counts as N = 0.
// Reading past the end gives a record of zero bytes. Every failing operation goes through the
// common error handler, so no routine here ever returns an error: it succeeds or the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace cvx {

class Run;

// The key of a deleted record: "*@" repeated to the field's width ("*@*" for 3).
std::string DeletedMarker(size_t width);
// True when the key is the marker of its own width.
bool IsDeletedMarker(std::string_view key);

struct OpenFile;  // one open file number (record_file.cpp)

class FileTable {
 public:
  using Loc = std::source_location;
  static constexpr int kPrintFile = 99;

  explicit FileTable(Run& r);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Closes number n, then opens the system name ("F:\DATA\INDEX.RND") for records of len bytes,
  // creating a missing file. count_bytes is 2, or 4 for the files with a 4-byte count.
  void open(int n, const std::string& system_name, size_t len, Share share = Share::Shared,
            int count_bytes = 2, Loc loc = Loc::current());
  // As open, exclusively, but false at once while another station has the file open (no wait and
  // no question), so that the caller can take another name.
  bool try_open_exclusive(int n, const std::string& system_name, size_t len, int count_bytes = 2,
                          Loc loc = Loc::current());
  bool is_open(int n) const;
  size_t record_length(int n) const;
  // True when number n was opened exclusively: no other station can have the file open.
  bool exclusive(int n) const;
  const std::string& system_name(int n) const;  // empty when not open

  // Record k (1-based) as exactly L bytes; bytes past the end of the file read as zeros.
  std::string read(int n, int32_t k, Loc loc = Loc::current());
  // Writes record k; the bytes are cut or blank-padded to L. Past the end the file grows.
  void write(int n, int32_t k, std::string_view rec, Loc loc = Loc::current());
  // Records first .. first + count - 1 in one read, as count * L bytes (zeros past the end), and
  // whole records from first in one write (bytes: a multiple of L).
  std::string read_block(int n, int32_t first, int32_t count, Loc loc = Loc::current());
  void write_block(int n, int32_t first, std::string_view bytes, Loc loc = Loc::current());

  // The header's count N (0 for an empty file).
  int32_t count(int n, Loc loc = Loc::current());
  // Rewrites the count, the rest of the header kept as it is in the file.
  void write_count(int n, int32_t count, Loc loc = Loc::current());

  // Appends one record: lock (when lock is true), read N, write the header with N+1 and the record
  // at N+2 (in the order asked), unlock. Returns the record number written.
  enum class Order { HeaderFirst, RecordFirst };
  int32_t append(int n, std::string_view rec, bool lock = true, Order order = Order::HeaderFirst,
                 Loc loc = Loc::current());

  // Whole-file lock: excludes the other stations' locks and writes until unlock.
  void lock(int n, Loc loc = Loc::current());
  void unlock(int n, Loc loc = Loc::current());
  bool locked(int n) const;

  // Whole records the file holds (a torn tail counts as one).
  int32_t records_in_file(int n, Loc loc = Loc::current());
  // Whole records only: a torn tail does not count.
  int32_t whole_records(int n, Loc loc = Loc::current());

  // The header's count N checked against the file before anything is written by it. Damage, which
  // ends the program with the message naming the file (StopOnDamagedFile): N negative, N + 1 past
  // the file's whole records, and with Exact (a file that is appended to; read it under the file's
  // lock, where no other station is appending) also N + 1 below the whole records or N at the
  // largest count its header holds (no record can follow). AtMost is for INDEX, which is never
  // appended to and whose records after N + 1 may be stale entries.
  enum class CountRule { Exact, AtMost };
  int32_t checked_count(int n, CountRule rule, Loc loc = Loc::current());
  // Flushes the file to disk.
  void flush(int n, Loc loc = Loc::current());
  // Cuts the file to its first `records` records (0: length 0). The file keeps its name, so a
  // station that has it open goes on working on the same file.
  void truncate(int n, int32_t records, Loc loc = Loc::current());

  void close(int n);
  // Every open number; with keep_suite_files, numbers 50-98 stay open.
  void close_all(bool keep_suite_files = false);

  // Finishes a rebuild: number n holds the complete work copy (the ".NEW" file); it is flushed and
  // closed, every number open on the data file is closed, and the work copy atomically replaces the
  // data file. Until the rename the old data file is whole.
  void replace_with_work_copy(int n, const std::string& data_system_name, Loc loc = Loc::current());

  // Deletes a file by system name; a missing file is no error.
  void remove(const std::string& system_name, Loc loc = Loc::current());

 private:
  OpenFile& get(int n, Loc loc);
  File* writer(OpenFile& of);
  Run& r_;
  std::unique_ptr<OpenFile> slots_[100];
};

// A file whose header or record pointers cannot be right. The message names the file and what is
// wrong, and the program ends there (the error handler's fatal stop): call it before the first write.
[[noreturn]] void StopOnDamagedFile(Run& r, int file_number, const std::string& what,
                                    std::source_location loc = std::source_location::current());

// A small file of the program's own (a step kept before its writes), read whole up to `most`
// bytes and written at an offset, failures through the error handler.
std::string ReadWholeFile(Run& r, File& f, size_t most);
void WriteFileAt(Run& r, File& f, uint64_t offset, const std::string& bytes);

// Holds a file's whole-file lock for a scope. A program that ends inside the scope closes the file,
// which frees the lock for the other stations.
class ScopedFileLock {
 public:
  ScopedFileLock(Run& r, int file_number);
  ~ScopedFileLock();
  ScopedFileLock(const ScopedFileLock&) = delete;
  ScopedFileLock& operator=(const ScopedFileLock&) = delete;
  void release();

 private:
  Run& r_;
  int n_;
  bool held_ = false;
  int pending_;
};


}  // namespace cvx
