// The label set-up program: the line and column of each label field, edited in a grid, shown in a
// preview, and saved as the label layout and option records of SYSPARAM.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

class Run;

void run_zqls(ContextBlock& cb, Station& st);

namespace zqls {

struct LabelField {
  const char* name;
  int line;
  int column;
  int max_length;
};
extern const std::array<LabelField, 8> kLabelFields;

// The preview text of the shown fields: 35 lines, each field's sample written from its column on its
// line (cut or padded to its maximum length); later fields overwrite earlier ones.
std::vector<std::string> PreviewText(const std::array<int, 8>& lines, const std::array<int, 8>& columns,
                                     int shown_fields);

// The preview window: rulers, twenty lines from the offsets, a blinking cursor cell; Esc ends it.
void PreviewLabel(Run& r, const std::string& title, int lines, int width, const std::vector<std::string>& texts,
                  int bar_code_type);

}  // namespace zqls
}  // namespace cvx
