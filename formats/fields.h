#pragma once
#include <cstddef>
#include <string_view>
namespace cvx {
struct FieldSpec { const char* name; size_t offset; size_t width; };

// The named field of a layout table, for the places that change one field in place; a name not in
// the table stops the compile where the result is a constant.
template <size_t N>
constexpr FieldSpec field_spec(const FieldSpec (&table)[N], std::string_view name) {
  for (const FieldSpec& f : table)
    if (name == f.name) return f;
  throw "no such field";
}
}  // namespace cvx
