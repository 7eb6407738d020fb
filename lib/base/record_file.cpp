/*
 * Keeps numbered files of fixed-length records, where record 1 is a header that starts with the
 * record count and data begins at record 2. A number has to be opened before records move through
 * it; get then checks it on each access and gives the screen a chance to refresh. Platform calls
 * mostly run inside with_retry, which turns a held file into a wait and other failures into the
 * error handler's decision. Locks belong to the open handle, so writes look for the handle that
 * holds one, and closing a number also gives up its lock.
 */
#include "lib/base/record_file.h"

#include <cstring>
#include <exception>
#include <limits>

#include "formats/codec.h"
#include "lib/base/errors.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"

namespace cvx {

// Alternates from '*', so width 5 gives "*@*@*".
std::string DeletedMarker(size_t width) {
  std::string m;
  m.reserve(width);
  for (size_t i = 0; i < width; ++i) m.push_back(i % 2 == 0 ? '*' : '@');
  return m;
}

// An empty key would equal the marker of width 0, so it is ruled out first.
bool IsDeletedMarker(std::string_view key) { return !key.empty() && key == DeletedMarker(key.size()); }

struct OpenFile {
  std::unique_ptr<File> file;
  std::string name;  // the system's own name
  // The resolved path; two numbers are taken to be on the same file when these strings are equal.
  std::string host;
  size_t len = 0;
  int count_bytes = 2;
  Share share = Share::Shared;
};

namespace {

bool valid_number(int n) { return n >= 1 && n <= 99; }

// Codes that the handler never retries end the program there; this only makes that certain.
[[noreturn]] void fatal(Run& r, int code, const std::source_location& loc) {
  int line = static_cast<int>(loc.line());
  CommonErrorHandler(r, code, line);
  throw ProgramEnd{ProgramEnd::Kind::Fatal, "", code, line};
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

FileTable::FileTable(Run& r) : r_(r) {}
FileTable::~FileTable() = default;

// The range test comes first because it guards the index into slots_. The reference is good only
// until the number is closed or opened again.
OpenFile& FileTable::get(int n, Loc loc) {
  if (!valid_number(n) || !slots_[n]) fatal(r_, err::kBadFileNumber, loc);
  // File work that runs long shows its progress as it goes.
  flush_screen_throttled(r_);
  return *slots_[n];
}

void FileTable::open(int n, const std::string& system_name, size_t len, Share share, int count_bytes, Loc loc) {
  if (!valid_number(n)) fatal(r_, err::kBadFileNumber, loc);
  flush_screen_throttled(r_);
  // Whatever the number held is closed before the new open is tried, and the slot is filled only
  // at the end, so a failed open leaves the number closed.
  close(n);
  // The header must have room for the count, so a record is at least 2 or 4 bytes long.
  if (len == 0 || len < static_cast<size_t>(count_bytes == 4 ? 4 : 2)) fatal(r_, err::kBadRecordNumber, loc);
  auto of = std::make_unique<OpenFile>();
  of->name = system_name;
  of->host = r_.st.host_path(system_name);
  of->len = len;
  of->count_bytes = count_bytes == 4 ? 4 : 2;
  of->share = share;
  with_retry(
      r_,
      [&] { return err::code_for(r_.st.fs().open(of->host, share, true, &of->file), err::Action::Open); },
      loc);
  slots_[n] = std::move(of);
}

bool FileTable::try_open_exclusive(int n, const std::string& system_name, size_t len, int count_bytes, Loc loc) {
  if (!valid_number(n)) fatal(r_, err::kBadFileNumber, loc);
  close(n);
  std::unique_ptr<File> f;
  const FsStatus first = r_.st.fs().open(r_.st.host_path(system_name), Share::Exclusive, true, &f);
  // A file in use is reported at once, without the wait or the question of open; the number's
  // earlier file is closed by then.
  if (first == FsStatus::InUse) return false;
  if (first != FsStatus::Ok || !f) {
    // Any other failure goes the way of an ordinary open.
    open(n, system_name, len, Share::Exclusive, count_bytes, loc);
    return true;
  }
  if (len == 0 || len < static_cast<size_t>(count_bytes == 4 ? 4 : 2)) fatal(r_, err::kBadRecordNumber, loc);
  auto of = std::make_unique<OpenFile>();
  of->file = std::move(f);
  of->name = system_name;
  of->host = r_.st.host_path(system_name);
  of->len = len;
  of->count_bytes = count_bytes == 4 ? 4 : 2;
  of->share = Share::Exclusive;
  slots_[n] = std::move(of);
  return true;
}

bool FileTable::is_open(int n) const { return valid_number(n) && slots_[n] != nullptr; }

size_t FileTable::record_length(int n) const { return is_open(n) ? slots_[n]->len : 0; }

bool FileTable::exclusive(int n) const { return is_open(n) && slots_[n]->share == Share::Exclusive; }

const std::string& FileTable::system_name(int n) const {
  static const std::string none;
  return is_open(n) ? slots_[n]->name : none;
}

std::string FileTable::read(int n, int32_t k, Loc loc) {
  if (k < 1) fatal(r_, err::kDamagedFile, loc);
  return read_block(n, k, 1, loc);
}

// Fits the bytes to the record length: with a length of 10, 12 bytes lose their last two and 7
// bytes gain three spaces.
void FileTable::write(int n, int32_t k, std::string_view bytes, Loc loc) {
  OpenFile& of = get(n, loc);
  if (k < 1) fatal(r_, err::kDamagedFile, loc);
  std::string rec(bytes.substr(0, of.len));
  rec.resize(of.len, ' ');
  write_block(n, k, rec, loc);
}

// The program's own lock, held through another number on the same file, must not shut out its own
// writes.
File* FileTable::writer(OpenFile& of) {
  // The handle's own lock comes first; only an unlocked handle borrows another number's. With no
  // lock on either, the write goes through its own handle.
  File* via = of.file.get();
  if (!via->locked()) {
    for (auto& other : slots_)
      if (other && other->host == of.host && other->file->locked()) via = other->file.get();
  }
  return via;
}

std::string FileTable::read_block(int n, int32_t first, int32_t count, Loc loc) {
  OpenFile& of = get(n, loc);
  if (first < 1 || count < 0) fatal(r_, err::kDamagedFile, loc);
  const size_t bytes = static_cast<size_t>(count) * of.len;
  std::string block(bytes, '\0');
  // Record 3 of length 64 starts at byte 128. The product is formed in 64 bits, so large files do
  // not overflow it.
  const uint64_t off = static_cast<uint64_t>(first - 1) * of.len;
  with_retry(
      r_,
      [&] {
        size_t got = 0;
        FsStatus s = of.file->read(off, block.data(), bytes, &got);
        // A read that passes the end of the file yields zero bytes there, so the header of an
        // empty file gives a count of 0.
        if (s == FsStatus::Ok && got < bytes) std::memset(block.data() + got, 0, bytes - got);
        return err::code_for(s, err::Action::Read);
      },
      loc);
  return block;
}

void FileTable::write_block(int n, int32_t first, std::string_view records, Loc loc) {
  OpenFile& of = get(n, loc);
  // Only whole records are accepted, since a partial one would leave the tail of an old record
  // behind it.
  if (first < 1 || records.size() % of.len != 0) fatal(r_, err::kBadRecordNumber, loc);
  if (records.empty()) return;
  File* via = writer(of);
  const uint64_t off = static_cast<uint64_t>(first - 1) * of.len;
  with_retry(r_, [&] { return err::code_for(via->write(off, records.data(), records.size()), err::Action::Write); },
             loc);
}

int32_t FileTable::count(int n, Loc loc) {
  OpenFile& of = get(n, loc);
  std::string head = read(n, 1, loc);
  int32_t c = of.count_bytes == 4 ? codec::get_i32(head, 0) : codec::get_i16(head, 0);
  if (c < 0) fatal(r_, err::kDamagedFile, loc);
  return c;
}

// Reads the header, changes only the count and writes it back, which keeps the other header bytes.
// No lock is taken here, so on a shared file the caller should hold one across the call.
void FileTable::write_count(int n, int32_t c, Loc loc) {
  OpenFile& of = get(n, loc);
  if (c < 0 || (of.count_bytes == 2 && c > std::numeric_limits<int16_t>::max()))
    fatal(r_, err::kBadRecordNumber, loc);
  std::string head = read(n, 1, loc);
  if (of.count_bytes == 4)
    codec::put_i32(head, 0, c);
  else
    codec::put_i16(head, 0, static_cast<int16_t>(c));
  write(n, 1, head, loc);
}

// Returns the number of the new record, which is the old count plus 2 because of the header: with
// a count of 4, the header becomes 5 and the data goes to record 6.
int32_t FileTable::append(int n, std::string_view rec, bool take_lock, Order order, Loc loc) {
  OpenFile& of = get(n, loc);
  // A lock already held through this number belongs to the caller and stays in place afterwards.
  const bool locking = take_lock && !of.file->locked();
  if (locking) lock(n, loc);
  // A stop in the middle must not leave the other stations locked out.
  struct Unlocker {
    File* f;
    int pending = std::uncaught_exceptions();
    ~Unlocker() {
      // Unlocks the file directly, not through with_retry, so no question or second exception from
      // the handler arises during unwinding. On the normal way out the guard does nothing and
      // unlock below does the work.
      if (f && std::uncaught_exceptions() > pending) f->unlock();
    }
  } guard{locking ? of.file.get() : nullptr};
  const int32_t c = count(n, loc);
  // The 4-byte limit is one lower because c + 2 must still fit an int32_t; with 2 bytes only c + 1
  // has to fit the header.
  const int32_t limit = of.count_bytes == 4 ? std::numeric_limits<int32_t>::max() - 1
                                            : std::numeric_limits<int16_t>::max();
  if (c >= limit) fatal(r_, err::kBadRecordNumber, loc);
  // The order decides what a stop between the two writes leaves: a count that includes a record
  // not yet written, or a record that is not yet counted.
  if (order == Order::HeaderFirst) {
    write_count(n, c + 1, loc);
    write(n, c + 2, rec, loc);
  } else {
    write(n, c + 2, rec, loc);
    write_count(n, c + 1, loc);
  }
  if (locking) unlock(n, loc);
  return c + 2;
}

void FileTable::lock(int n, Loc loc) {
  OpenFile& of = get(n, loc);
  with_retry(r_, [&] { return err::code_for(of.file->lock(), err::Action::Lock); }, loc);
}

void FileTable::unlock(int n, Loc loc) {
  OpenFile& of = get(n, loc);
  with_retry(r_, [&] { return err::code_for(of.file->unlock(), err::Action::Other); }, loc);
}

bool FileTable::locked(int n) const { return is_open(n) && slots_[n]->file->locked(); }

namespace {

// Records of the file: whole ones, or with a torn tail counted as one.
int32_t records_of(Run& r, OpenFile& of, bool torn_tail_counts, std::source_location loc) {
  uint64_t size = 0;
  with_retry(r, [&] { return err::code_for(of.file->size(&size), err::Action::Read); }, loc);
  // With 100 bytes and a length of 64, this is 1 whole record, or (100 + 63) / 64 = 2 when the
  // torn tail counts.
  const uint64_t recs = (size + (torn_tail_counts ? of.len - 1 : 0)) / of.len;
  if (recs > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) fatal(r, err::kDamagedFile, loc);
  return static_cast<int32_t>(recs);
}

}  // namespace

int32_t FileTable::records_in_file(int n, Loc loc) { return records_of(r_, get(n, loc), true, loc); }

int32_t FileTable::whole_records(int n, Loc loc) { return records_of(r_, get(n, loc), false, loc); }

// Holds the header's count against the size of the file and stops the program when they disagree.
// At length 64, a file of 640 bytes has 10 records, 9 behind the header: a count of 10 stops under
// either rule, a count of 8 only under Exact.
int32_t FileTable::checked_count(int n, CountRule rule, Loc loc) {
  OpenFile& of = get(n, loc);
  const std::string head = read(n, 1, loc);
  const bool wide = of.count_bytes == 4;
  const int32_t c = wide ? codec::get_i32(head, 0) : codec::get_i16(head, 0);
  const int32_t whole = records_of(r_, of, false, loc);
  const int32_t most = wide ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int16_t>::max();
  const std::string count_text = "count " + std::to_string(c);
  if (c < 0) StopOnDamagedFile(r_, n, count_text + " is negative", loc);
  // Only a file that is appended to needs room for one more record.
  if (rule == CountRule::Exact && c >= most) StopOnDamagedFile(r_, n, count_text + " is at its limit", loc);
  // An empty file (or a header alone) stands for a count of 0.
  const int32_t records = whole == 0 ? 0 : whole - 1;
  if (c > records)
    StopOnDamagedFile(r_, n, count_text + " is past its " + std::to_string(records) + " records", loc);
  if (rule == CountRule::Exact && c < records)
    StopOnDamagedFile(r_, n, count_text + " is below its " + std::to_string(records) + " records", loc);
  return c;
}

void FileTable::flush(int n, Loc loc) {
  OpenFile& of = get(n, loc);
  with_retry(r_, [&] { return err::code_for(of.file->sync(), err::Action::Other); }, loc);
}

// The number of records kept includes the header, so keeping c data records takes c + 1; 0 empties
// the file.
void FileTable::truncate(int n, int32_t records, Loc loc) {
  OpenFile& of = get(n, loc);
  if (records < 0) fatal(r_, err::kBadRecordNumber, loc);
  File* via = writer(of);
  const uint64_t size = static_cast<uint64_t>(records) * of.len;
  with_retry(r_, [&] { return err::code_for(via->truncate(size), err::Action::Write); }, loc);
}

void FileTable::close(int n) {
  if (valid_number(n)) slots_[n].reset();
}

void FileTable::close_all(bool keep_suite_files) {
  // Number 99 lies outside the kept range of 50 to 98 and is closed in either case.
  for (int n = 1; n <= 99; ++n)
    if (!(keep_suite_files && n >= 50 && n <= 98)) slots_[n].reset();
}

namespace {

// Holds the file alone for the moment of a delete or replace: a station that still has it open
// would go on writing into a file no longer in the directory. Waits like any open.
std::unique_ptr<File> hold_alone(Run& r, const std::string& host, const std::source_location& loc) {
  std::unique_ptr<File> f;
  with_retry(
      r, [&] { return err::code_for(r.st.fs().open(host, Share::Exclusive, true, &f), err::Action::Open); }, loc);
  return f;
}

}  // namespace

void FileTable::replace_with_work_copy(int n, const std::string& data_system_name, Loc loc) {
  // The work copy's bytes go to disk before it takes the data file's name. This call also stops on
  // a number that is not open, which makes the slot access below valid.
  flush(n, loc);
  // Copied, because close destroys the slot that owns the string.
  const std::string work = slots_[n]->host;
  close(n);
  const std::string data = r_.st.host_path(data_system_name);
  // Every number this program has on the target is closed and stays closed; a caller that needs
  // the data file again must reopen it.
  for (auto& s : slots_)
    if (s && s->host == data) s.reset();
  // Held across the rename, so that no station can open the old file in between.
  std::unique_ptr<File> held = hold_alone(r_, data, loc);
  with_retry(r_, [&] { return err::code_for(r_.st.fs().rename(work, data), err::Action::Other); }, loc);
  held.reset();
  // The rename changes the directory, not the file's contents, so the directory needs its own
  // sync.
  with_retry(r_, [&] { return err::code_for(r_.st.fs().sync_dir(dir_of(data)), err::Action::Other); }, loc);
}

void FileTable::remove(const std::string& system_name, Loc loc) {
  const std::string host = r_.st.host_path(system_name);
  for (auto& s : slots_)
    if (s && s->host == host) s.reset();
  // Lives until the function returns, so the file is still held alone while it is deleted.
  std::unique_ptr<File> held = hold_alone(r_, host, loc);
  with_retry(r_, [&] { return err::code_for(r_.st.fs().remove(host), err::Action::Other); }, loc);
}

std::string ReadWholeFile(Run& r, File& f, size_t most) {
  uint64_t size = 0;
  with_retry(r, [&] { return err::code_for(f.size(&size), err::Action::Read); });
  // At most this many bytes are read: a file of 5000 bytes with a limit of 4096 gives the first
  // 4096.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, most)), '\0');
  size_t got = 0;
  with_retry(r, [&] { return err::code_for(f.read(0, bytes.data(), bytes.size(), &got), err::Action::Read); });
  bytes.resize(got);
  return bytes;
}

// The offset is in bytes from the start of the file, and the write uses exactly the handle given,
// with no search for a locked one as in writer.
void WriteFileAt(Run& r, File& f, uint64_t offset, const std::string& bytes) {
  with_retry(r, [&] { return err::code_for(f.write(offset, bytes.data(), bytes.size()), err::Action::Write); });
}

// Prints the reason on row 25, rings the bell and ends the program without waiting for a key. The
// text may say that nothing was written, so call it before the first write.
void StopOnDamagedFile(Run& r, int file_number, const std::string& what, std::source_location loc) {
  std::string name = r.files().system_name(file_number);
  const size_t sep = name.find_last_of("\\:/");
  if (sep != std::string::npos) name = name.substr(sep + 1);
  if (name.empty()) name = "File " + std::to_string(file_number);
  Screen& s = r.scr();
  s.locate(25, 1);
  s.print(std::string(79, ' '));
  s.locate(25, 1);
  std::string text = name + " is damaged: " + what + ".";
  // The added sentence has 21 characters, so it appears only behind a text of up to 58.
  if (text.size() + 21 <= 79) text += " Nothing was written.";
  s.print(text.substr(0, 79));
  r.kb().bell();
  throw ProgramEnd{ProgramEnd::Kind::Fatal, "", err::kDamagedFile, static_cast<int>(loc.line())};
}

ScopedFileLock::ScopedFileLock(Run& r, int file_number)
    : r_(r), n_(file_number), pending_(std::uncaught_exceptions()) {
  r_.files().lock(n_);
  // Set only after the lock succeeded; if lock throws, the object was never built and its
  // destructor does not run.
  held_ = true;
}

ScopedFileLock::~ScopedFileLock() {
  if (!held_) return;
  // More exceptions than at construction means this scope is being unwound. The file number is
  // closed afterwards, so whoever catches the exception must reopen it before using it.
  if (std::uncaught_exceptions() > pending_) {
    // Unlocking could itself end in the error handler; closing frees the lock without a question.
    r_.files().close(n_);
    return;
  }
  r_.files().unlock(n_);
}

void ScopedFileLock::release() {
  if (!held_) return;
  // Cleared before the unlock, so that a throw from unlock does not make the destructor act a
  // second time.
  held_ = false;
  r_.files().unlock(n_);
}


}  // namespace cvx
