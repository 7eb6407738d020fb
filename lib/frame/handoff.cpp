/*
 * Turns a context block into a checksummed byte string and back, and carries that string through a
 * file from one program to the next. A single field walk drives both a writer that appends to a
 * string and a reader that consumes a bounded view. Decoding checks the header, the exact size and
 * the checksum before it reads a field. Writing the file goes through a work copy and a rename;
 * taking it reads, decodes and then deletes.
 */
#include "lib/frame/handoff.h"

#include <bit>
#include <cstring>
#include <memory>

#include "formats/codec.h"

namespace cvx {

namespace {

// The version stands at offset 4, the payload length at 6, and the payload starts at 10.
constexpr size_t kHeaderBytes = 4 + 2 + 4;
constexpr size_t kCrcBytes = 4;
// Far above any real block; a header promising more is not believed.
constexpr uint32_t kMaxPayload = 1u << 20;

// One walk over the fields in their declared order serves both directions, so that the writer and
// the reader can never disagree about the order.
template <class CB, class V>
void walk(CB& cb, V& v) {
  // The order of these calls is the file format. After a change here an old file would still pass
  // the header and checksum tests, so the change needs a new kHandoffVersion.
  v.text(cb.program_suffix);
  v.bytes(cb.reserved_1);
  v.text(cb.country_code);
  v.text(cb.close_mode);
  v.text(cb.reserved_2);
  v.i16(cb.colour_display);
  v.text(cb.box_top_left);
  v.text(cb.box_top_right);
  v.text(cb.box_bottom_left);
  v.text(cb.box_bottom_right);
  for (int i = 0; i < 4; ++i) v.text(cb.box_junctions[i]);
  v.text(cb.box_vertical);
  v.text(cb.box_horizontal);
  // The fifth junction travels after the vertical and horizontal pieces, so it cannot be folded
  // into the loop above.
  v.text(cb.box_junctions[4]);
  for (auto& s : cb.box2_chars) v.text(s);
  for (auto& s : cb.box3_chars) v.text(s);
  v.text(cb.key_up);
  v.text(cb.key_down);
  v.text(cb.key_right);
  v.text(cb.key_left);
  v.text(cb.key_page_up);
  v.text(cb.key_page_down);
  v.text(cb.key_first_field);
  v.text(cb.key_last_field);
  v.text(cb.key_insert);
  v.text(cb.key_delete);
  v.text(cb.key_extra_1);
  v.text(cb.key_extra_2);
  v.text(cb.key_scroll_back);
  v.text(cb.key_scroll_forward);
  v.text(cb.key_lookup);
  v.text(cb.key_shell);
  v.text(cb.key_extra_3);
  v.text(cb.key_extra_4);
  v.text(cb.key_ignored);
  v.text(cb.key_exit);
  v.i16(cb.printer_code);
  v.text(cb.printer_port);
  v.text(cb.prn_condensed_on);
  v.text(cb.prn_condensed_off);
  v.text(cb.prn_expanded_on);
  v.text(cb.prn_expanded_off);
  v.text(cb.prn_cond_expanded_on);
  v.text(cb.prn_cond_expanded_off);
  v.text(cb.prn_double_on);
  v.text(cb.prn_double_off);
  v.text(cb.prn_12cpi);
  v.text(cb.prn_10cpi);
  for (auto& slot : cb.printer_slots) {
    v.i16(slot.number);
    v.text(slot.mode);
    v.text(slot.option);
    v.i16(slot.form_length);
    v.text(slot.condensed);
  }
  v.i16(cb.print_condensed);
  v.i16(cb.print_spool);
  v.i16(cb.print_to_screen);
  v.i16(cb.page_length);
  v.bytes(cb.reserved_3);
  v.text(cb.user_level);
  v.bytes(cb.reserved_4);
  v.text(cb.work_tag);
  v.text(cb.division);
  v.text(cb.profit_centre);
  v.text(cb.return_program);
  v.text(cb.accounting_date);
  v.text(cb.company_name);
  v.bytes(cb.reserved_5);
  v.text(cb.division_name);
  v.text(cb.data_drive);
  v.text(cb.data_path);
  v.bytes(cb.reserved_6);
  v.text(cb.gl_interface);
  v.bytes(cb.reserved_7);
  v.text(cb.sales_orders_on);
  v.text(cb.central_warehouse);
  v.bytes(cb.reserved_8);
  v.text(cb.keep_history);
  v.bytes(cb.reserved_9);
  for (auto& s : cb.sales_year_labels) v.text(s);
  v.f32(cb.division_tax_rate_1);
  v.f32(cb.division_tax_rate_2);
  v.i16(cb.division_count);
  for (auto& s : cb.division_table) v.text(s);
  v.i16(cb.file_wait_seconds);
  v.text(cb.credit_flag);
  for (auto& s : cb.fiscal_year_records) v.text(s);
  v.i16(cb.fiscal_period);
  v.i16(cb.last_date_period);
  v.i16(cb.colour_background);
  v.i16(cb.colour_border);
  v.i16(cb.colour_frame);
  v.i16(cb.colour_bar_fg);
  v.i16(cb.colour_bar_bg);
  v.i16(cb.colour_text);
  v.i16(cb.colour_foreground);
  v.i16(cb.colour_input);
  v.i16(cb.colour_message);
  v.i16(cb.menu_level);
  v.i16(cb.menu_item);
}

struct Writer {
  std::string out;
  void i16(int16_t x) { codec::put_i16(out, out.size(), x); }
  // The bit pattern, so that every single (a -0 or a NaN included) arrives as it left.
  void f32(float x) { codec::put_i32(out, out.size(), std::bit_cast<int32_t>(x)); }
  // The length is a signed 16-bit count, so a text is cut at 32767 bytes; a larger count would
  // turn negative, which the reader refuses.
  void text(const std::string& s) {
    size_t n = s.size() > 0x7fff ? 0x7fff : s.size();
    i16(static_cast<int16_t>(n));
    out.append(s, 0, n);
  }
  template <size_t N>
  void bytes(const std::array<uint8_t, N>& a) {
    out.append(reinterpret_cast<const char*>(a.data()), N);
  }
};

// A cursor over the payload with a sticky failure flag: after the first read that does not fit, ok
// stays false and later calls change nothing, so the walk needs no check per field.
struct Reader {
  std::string_view in;
  size_t pos = 0;
  bool ok = true;
  bool take(size_t n) {
    // pos stays within in.size(), so the subtraction cannot wrap, whereas pos + n could for a huge
    // n.
    if (!ok || in.size() - pos < n) return ok = false;
    pos += n;
    return true;
  }
  void i16(int16_t& x) {
    if (take(2)) x = codec::get_i16(in, pos - 2);
  }
  void f32(float& x) {
    if (take(4)) x = std::bit_cast<float>(codec::get_i32(in, pos - 4));
  }
  void text(std::string& s) {
    int16_t n = 0;
    i16(n);
    // If the length itself could not be read, n is still 0 but ok is already false, so take(0)
    // fails too and the text keeps its old value.
    if (n < 0) ok = false;
    if (take(static_cast<size_t>(n < 0 ? 0 : n))) s.assign(in.substr(pos - n, n));
  }
  template <size_t N>
  void bytes(std::array<uint8_t, N>& a) {
    if (take(N)) std::memcpy(a.data(), in.data() + pos - N, N);
  }
};

}  // namespace

// Table-driven CRC-32, low bit first. The table is built on the first call and then reused. Empty
// input gives 0, because the start value and the final XOR cancel out.
uint32_t crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string encode_handoff(const ContextBlock& cb) {
  Writer w;
  walk(cb, w);
  // The magic is an array without a terminating NUL, so the count of 4 is required.
  std::string out(kHandoffMagic, 4);
  codec::put_i16(out, 4, static_cast<int16_t>(kHandoffVersion));
  codec::put_i32(out, 6, static_cast<int32_t>(w.out.size()));
  out += w.out;
  // The checksum is computed before put_i32 extends the string, so it covers the header and
  // payload but not itself.
  codec::put_i32(out, out.size(), static_cast<int32_t>(crc32(out)));
  return out;
}

HandoffStatus decode_handoff(std::string_view bytes, ContextBlock* out) {
  // One to three bytes count as Foreign and no bytes as Short; a right magic with fewer than 10
  // bytes is Short as well.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kHandoffMagic, 4) != 0)
    return bytes.empty() ? HandoffStatus::Short : HandoffStatus::Foreign;
  if (bytes.size() < kHeaderBytes) return HandoffStatus::Short;
  // Tested before the length and checksum, so that a block of another version is reported as such
  // whatever follows its version field.
  if (static_cast<uint16_t>(codec::get_i16(bytes, 4)) != kHandoffVersion) return HandoffStatus::Version;
  uint32_t payload = static_cast<uint32_t>(codec::get_i32(bytes, 6));
  // Must precede the size test, or an absurd length would be reported as Short.
  if (payload > kMaxPayload) return HandoffStatus::Damaged;
  size_t total = kHeaderBytes + payload + kCrcBytes;
  if (bytes.size() < total) return HandoffStatus::Short;
  if (bytes.size() > total) return HandoffStatus::Damaged;
  uint32_t stored = static_cast<uint32_t>(codec::get_i32(bytes, kHeaderBytes + payload));
  if (stored != crc32(bytes.substr(0, kHeaderBytes + payload))) return HandoffStatus::Damaged;

  // Decoded into a local block, since the walk may fill many fields before one fails.
  ContextBlock cb;
  Reader r{bytes.substr(kHeaderBytes, payload)};
  walk(cb, r);
  // The second test catches a payload with bytes left over after the last field.
  if (!r.ok || r.pos != payload) return HandoffStatus::Damaged;
  *out = std::move(cb);
  return HandoffStatus::Ok;
}

FsStatus write_handoff_file(FileSystem& fs, const std::string& path, const ContextBlock& cb) {
  const std::string bytes = encode_handoff(cb);
  const std::string work = path + ".NEW";
  std::unique_ptr<File> f;
  FsStatus s = fs.open(work, Share::Exclusive, true, &f);
  // A work file left from an earlier run may be longer than the new bytes, and its tail would
  // survive the write.
  if (s == FsStatus::Ok) s = f->truncate(0);
  if (s == FsStatus::Ok) s = f->write(0, bytes.data(), bytes.size());
  // The bytes are synced and the file closed before the rename, so that the final name does not
  // come to stand for unwritten data.
  if (s == FsStatus::Ok) s = f->sync();
  f.reset();
  if (s == FsStatus::Ok) s = fs.rename(work, path);
  if (s != FsStatus::Ok) fs.remove(work);
  return s;
}

HandoffStatus take_handoff_file(FileSystem& fs, const std::string& path, ContextBlock* out) {
  if (!fs.exists(path)) return HandoffStatus::Missing;
  std::unique_ptr<File> f;
  std::string bytes;
  // Stays in force if the open, the size query or the read fails.
  HandoffStatus result = HandoffStatus::Unreadable;
  if (fs.open(path, Share::Shared, false, &f) == FsStatus::Ok) {
    uint64_t size = 0;
    if (f->size(&size) == FsStatus::Ok) {
      // Checked before the resize, so that an oversized file does not cause a huge allocation.
      if (size > kHeaderBytes + kMaxPayload + kCrcBytes) {
        result = HandoffStatus::Damaged;
      } else {
        bytes.resize(size);
        size_t got = 0;
        if (f->read(0, bytes.data(), bytes.size(), &got) == FsStatus::Ok) {
          // A read that returns fewer bytes than the size promised is left to the decoder to
          // judge.
          bytes.resize(got);
          result = decode_handoff(bytes, out);
        }
      }
    }
    f.reset();
  }
  fs.remove(path);
  return result;
}

std::string handoff_problem_text(HandoffStatus s) {
  switch (s) {
    case HandoffStatus::Ok: return {};
    case HandoffStatus::Missing: return "This program must be started from the menu.";
    case HandoffStatus::Unreadable: return "The settings handed to this program could not be read.";
    case HandoffStatus::Short: return "The settings handed to this program are incomplete.";
    case HandoffStatus::Foreign: return "The settings handed to this program are not in a known form.";
    case HandoffStatus::Version: return "The settings handed to this program come from another version.";
    case HandoffStatus::Damaged: return "The settings handed to this program are damaged.";
  }
  // Reached only when s holds a value outside the enumerators.
  return "The settings handed to this program are damaged.";
}

}  // namespace cvx
