/*
 * Asks for a product code on row 24 by filling one request for the shared entry routine, browse
 * list included, and hands back the code with the key that ended the entry.
 */
#include "items/zqmt/code_prompt.h"

#include "lib/product_code_entry.h"

namespace cvx::zqmt {

CodePrompt PromptProductCode(Run& r, int index_file, int inventory_file, int index_count,
                             const std::vector<std::string>& overflow_list, const std::string& division) {
  ProductCodeEntryIn in;
  in.index_file = index_file;
  // Only the address is stored here, so the caller's list must stay alive until EnterProductCode
  // returns.
  in.overflow_list = &overflow_list;
  in.index_count = index_count;
  in.list_count = static_cast<int>(overflow_list.size());
  in.code_row = 24;
  in.code_column = 22;
  in.description_row = 24;
  in.description_column = 37;
  in.inventory_file = inventory_file;
  in.description_offset = 14;
  in.display_width = 12;
  in.upper_case = -1;
  in.division = division;
  in.code = std::string(12, ' ');
  in.program_code = "ZQMT";
  in.browse.filter_pattern = division;
  in.browse.index_entry_count = index_count;
  in.browse.list_entry_count = static_cast<int>(overflow_list.size());
  // The division filter applies at offset 12, just past the width of a 12-character code.
  in.browse.filter_offset = 12;
  in.browse.column_b = BrowseColumn{inventory_file, 12, 2, "", 2, ""};
  in.browse.heading_key = "Code";
  in.browse.heading_a = "Description";
  in.browse.heading_b = "Dv";
  in.browse.prompt = "Enter inventory code";
  ProductCodeEntryOut out = EnterProductCode(r, in);
  return {out.code, out.exit_key};
}

}  // namespace cvx::zqmt
