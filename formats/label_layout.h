// The label records of SYSPARAM.RND (73-byte records addressed by number): record 126 holds the
// label layout (line and column of each of the eight label fields), record 127 the label options,
// record 128 is read and not used. Both records are written whole: every byte not listed is blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr size_t kLabelRecordLength = 73;
inline constexpr int kLabelLayoutRecordNo = 126;
inline constexpr int kLabelOptionRecordNo = 127;
inline constexpr int kLabelSpareRecordNo = 128;

// Fields in order: company name, product code, division, description, list price, unit of measure,
// vendor's product code, bar code.
inline constexpr int kLabelFieldCount = 8;

inline constexpr FieldSpec kLabelLayoutRecordFields[] = {
    {"marker", 0, 1},
    {"label_line_1", 1, 2},  {"label_column_1", 3, 2},
    {"label_line_2", 5, 2},  {"label_column_2", 7, 2},
    {"label_line_3", 9, 2},  {"label_column_3", 11, 2},
    {"label_line_4", 13, 2}, {"label_column_4", 15, 2},
    {"label_line_5", 17, 2}, {"label_column_5", 19, 2},
    {"label_line_6", 21, 2}, {"label_column_6", 23, 2},
    {"label_line_7", 25, 2}, {"label_column_7", 27, 2},
    {"label_line_8", 29, 2}, {"label_column_8", 31, 2},
    {"reserved_1", 33, 40},
};

struct LabelLayoutRecord {
  bool has_layout = false;  // marker "@"
  // Index 0 is field 1. 0 = the field is not printed.
  std::array<int16_t, kLabelFieldCount> label_line{};
  std::array<int16_t, kLabelFieldCount> label_column{};
};
LabelLayoutRecord decode_label_layout_record(std::string_view rec);
std::string encode(const LabelLayoutRecord& r);  // always with the marker

inline constexpr FieldSpec kLabelOptionRecordFields[] = {
    {"marker", 0, 1},
    {"option_value_a", 1, 2},
    {"option_value_b", 3, 2},
    {"reserved_1", 5, 2},
    {"reserved_2", 7, 2},
    {"reserved_3", 9, 2},
    {"reserved_4", 11, 2},
    {"reserved_5", 13, 2},
    {"reserved_6", 15, 2},
    {"reserved_7", 17, 2},
    {"reserved_8", 19, 2},
    {"preview_lines", 21, 2},
    {"reserved_9", 23, 50},
};

// Where the set-up program takes the two option values from when it reads record 127 at start-up;
// it writes them back at offsets 1 and 3.
inline constexpr size_t kLabelOptionCarryOffsetA = 49;
inline constexpr size_t kLabelOptionCarryOffsetB = 51;

struct LabelOptionRecord {
  bool has_options = false;  // marker "@"
  int16_t option_value_a = 0;
  int16_t option_value_b = 0;
  int16_t preview_lines = 0;  // 10 when the preview was opened during the run
};
LabelOptionRecord decode_label_option_record(std::string_view rec);
std::string encode(const LabelOptionRecord& r);  // always with the marker; the reserved integers as 0

}  // namespace cvx
