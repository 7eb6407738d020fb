/*
 * Reads and writes single fields inside a record held as a string. Every getter goes through
 * get_bytes and every putter through put_bytes, so the handling of short records sits in those
 * two. Numbers are assembled byte by byte, which makes the result independent of the host's byte
 * order and of field alignment.
 */
#include "formats/codec.h"

#include <cstring>

namespace cvx::codec {

namespace {
// Bytes missing at the end of a short record read as zero.
void get_bytes(std::string_view rec, size_t off, void* out, size_t n) {
  std::memset(out, 0, n);
  // The offset test guards the unsigned subtraction, which would wrap for a field starting past
  // the end. A 4-byte field at offset 6 of an 8-byte record gets two real bytes and two zeros.
  if (off < rec.size()) std::memcpy(out, rec.data() + off, std::min(n, rec.size() - off));
}
void put_bytes(std::string& rec, size_t off, const void* in, size_t n) {
  // A number field left in a blank gap reads back as blanks, not 0: two bytes give 0x2020, or
  // 8224.
  if (rec.size() < off + n) rec.resize(off + n, ' ');
  std::memcpy(rec.data() + off, in, n);
}
uint64_t le(const unsigned char* b, size_t n) {
  uint64_t v = 0;
  // Runs from the last byte down, so bytes 34 12 (hex) give 0x1234.
  for (size_t i = n; i-- > 0;) v = (v << 8) | b[i];
  return v;
}
void to_le(uint64_t v, unsigned char* b, size_t n) {
  for (size_t i = 0; i < n; ++i, v >>= 8) b[i] = static_cast<unsigned char>(v & 0xff);
}
}  // namespace

int16_t get_i16(std::string_view rec, size_t off) {
  unsigned char b[2];
  get_bytes(rec, off, b, 2);
  // The cast restores the sign: bytes FF FF give 65535, then -1.
  return static_cast<int16_t>(le(b, 2));
}

int32_t get_i32(std::string_view rec, size_t off) {
  unsigned char b[4];
  get_bytes(rec, off, b, 4);
  return static_cast<int32_t>(le(b, 4));
}

float get_f32(std::string_view rec, size_t off) {
  unsigned char b[4];
  get_bytes(rec, off, b, 4);
  uint32_t u = static_cast<uint32_t>(le(b, 4));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double get_f64(std::string_view rec, size_t off) {
  unsigned char b[8];
  get_bytes(rec, off, b, 8);
  uint64_t u = le(b, 8);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string get_text(std::string_view rec, size_t off, size_t width) {
  // The result has the full width, trailing blanks included, and NULs where the record was too
  // short.
  std::string s(width, '\0');
  get_bytes(rec, off, s.data(), width);
  return s;
}

void put_i16(std::string& rec, size_t off, int16_t v) {
  unsigned char b[2];
  to_le(static_cast<uint16_t>(v), b, 2);
  put_bytes(rec, off, b, 2);
}

void put_i32(std::string& rec, size_t off, int32_t v) {
  unsigned char b[4];
  to_le(static_cast<uint32_t>(v), b, 4);
  put_bytes(rec, off, b, 4);
}

void put_f32(std::string& rec, size_t off, float v) {
  // True for -0.0 as well, since the two zeros compare equal.
  if (v == 0) v = 0.0f;
  uint32_t u;
  std::memcpy(&u, &v, 4);
  unsigned char b[4];
  to_le(u, b, 4);
  put_bytes(rec, off, b, 4);
}

void put_f64(std::string& rec, size_t off, double v) {
  if (v == 0) v = 0.0;
  uint64_t u;
  std::memcpy(&u, &v, 8);
  unsigned char b[8];
  to_le(u, b, 8);
  put_bytes(rec, off, b, 8);
}

void put_text(std::string& rec, size_t off, size_t width, std::string_view text) {
  std::string s(text.substr(0, std::min(width, text.size())));
  s.resize(width, ' ');
  put_bytes(rec, off, s.data(), width);
}

void put_text_right(std::string& rec, size_t off, size_t width, std::string_view text) {
  // Too long a text loses its left end: in width 3, "12345" becomes "345" and "7" becomes two
  // blanks and "7".
  std::string s = text.size() >= width ? std::string(text.substr(text.size() - width))
                                       : std::string(width - text.size(), ' ') + std::string(text);
  put_bytes(rec, off, s.data(), width);
}

}  // namespace cvx::codec
