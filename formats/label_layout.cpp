/*
 * Reads and writes the two label records at fixed offsets; neither struct keeps the source bytes,
 * so decoding and encoding again loses whatever the reserved bytes held.
 */
#include "formats/label_layout.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

LabelLayoutRecord decode_label_layout_record(std::string_view rec) {
  LabelLayoutRecord r;
  r.has_layout = get_text(rec, 0, 1) == "@";
  // Each label field takes 4 bytes, line then column: i = 2 has its line at 9 and its column at
  // 11.
  for (int i = 0; i < kLabelFieldCount; ++i) {
    r.label_line[i] = get_i16(rec, 1 + 4 * i);
    r.label_column[i] = get_i16(rec, 3 + 4 * i);
  }
  return r;
}

std::string encode(const LabelLayoutRecord& r) {
  std::string rec(kLabelRecordLength, ' ');
  put_text(rec, 0, 1, "@");
  for (int i = 0; i < kLabelFieldCount; ++i) {
    put_i16(rec, 1 + 4 * i, r.label_line[i]);
    put_i16(rec, 3 + 4 * i, r.label_column[i]);
  }
  return rec;
}

LabelOptionRecord decode_label_option_record(std::string_view rec) {
  LabelOptionRecord r;
  r.has_options = get_text(rec, 0, 1) == "@";
  r.option_value_a = get_i16(rec, 1);
  r.option_value_b = get_i16(rec, 3);
  r.preview_lines = get_i16(rec, 21);
  return r;
}

std::string encode(const LabelOptionRecord& r) {
  std::string rec(kLabelRecordLength, ' ');
  put_text(rec, 0, 1, "@");
  put_i16(rec, 1, r.option_value_a);
  put_i16(rec, 3, r.option_value_b);
  // The last pass, k = 7, fills bytes 19 and 20, so the zeros end just before preview_lines at 21.
  for (int k = 0; k < 8; ++k) put_i16(rec, 5 + 2 * k, 0);
  put_i16(rec, 21, r.preview_lines);
  return rec;
}

}  // namespace cvx
