#include "transactions/zqtx/code_field.h"

#include "lib/screen/product_code_entry.h"

namespace cvx::zqtx {

CodeFieldOut EnterLineCode(Run& r, const CodeFieldIn& c) {
  ProductCodeEntryIn in;
  in.index_file = c.index_file;
  in.index_count = c.index_count;
  in.code_row = c.row;
  in.code_column = 2;
  in.description_row = 21;
  in.description_column = 22;
  in.inventory_file = c.inventory_file;
  in.display_width = 35;
  in.division = c.division;
  in.code = c.code;
  in.program_code = "ZQTX";
  // A blank code comes back, so that the keys can leave an empty line; the line refuses it.
  in.blank_code_ok = 1;
  in.reread_count = 1;
  in.shuffle_overflow_file = c.overflow_file;
  // The window steps through no more entries than its layout allows, and lists the division only.
  in.browse = ItemListLayout(c.inventory_file, c.division, c.index_count, 0, c.prompt);
  const ProductCodeEntryOut out = EnterProductCode(r, in);
  return {out.code, out.found ? out.item_record : int16_t(0), out.exit_key};
}

}  // namespace cvx::zqtx
