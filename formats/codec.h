// The one field codec of every record format: little-endian integers and IEEE numbers, blank-padded
// or right-justified text cut to the field width. Offsets are 0-based byte offsets into the record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cvx::codec {

int16_t get_i16(std::string_view rec, size_t off);
int32_t get_i32(std::string_view rec, size_t off);
float get_f32(std::string_view rec, size_t off);
double get_f64(std::string_view rec, size_t off);
std::string get_text(std::string_view rec, size_t off, size_t width);

// The record grows with blanks when a field lies past its end.
void put_i16(std::string& rec, size_t off, int16_t v);
void put_i32(std::string& rec, size_t off, int32_t v);
void put_f32(std::string& rec, size_t off, float v);   // -0.0 is stored as +0.0
void put_f64(std::string& rec, size_t off, double v);  // -0.0 is stored as +0.0
void put_text(std::string& rec, size_t off, size_t width, std::string_view text);        // padded right
void put_text_right(std::string& rec, size_t off, size_t width, std::string_view text);  // padded left

}  // namespace cvx::codec
