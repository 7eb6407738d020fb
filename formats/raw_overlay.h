// Re-encoding a record of which only some fields are modelled: start from the bytes as read and
// write the known fields over them. A number equal bit for bit to what is stored is left alone, so
// that a -0.0 or odd bit pattern of another module survives a rewrite that did not change it.
#pragma once

#include <cstring>
#include <string>

#include "formats/codec.h"

namespace cvx::overlay {

// The record as read, cut or blank-padded to its length.
inline std::string base_of(const std::string& raw, size_t len) {
  std::string rec = raw;
  rec.resize(len, ' ');
  return rec;
}

inline void put_f32(std::string& rec, size_t off, float v) {
  float old = codec::get_f32(rec, off);
  if (std::memcmp(&old, &v, sizeof v) != 0) codec::put_f32(rec, off, v);
}

inline void put_f64(std::string& rec, size_t off, double v) {
  double old = codec::get_f64(rec, off);
  if (std::memcmp(&old, &v, sizeof v) != 0) codec::put_f64(rec, off, v);
}

}  // namespace cvx::overlay
