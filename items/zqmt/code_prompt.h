// The product code field of the code loop, kept apart from the record layouts (the entry routine's
// header names the non-stock code as the layouts do).
#pragma once

#include <string>
#include <vector>

namespace cvx {
class Run;
}

namespace cvx::zqmt {

struct CodePrompt {
  std::string code;      // 12 characters
  std::string exit_key;  // "" for Enter
};

CodePrompt PromptProductCode(Run& r, int index_file, int inventory_file, int index_count,
                             const std::vector<std::string>& overflow_list, const std::string& division);

}  // namespace cvx::zqmt
