// The stocktaking files of a division as the reports read them: whether INSTK<dv> is initialized
// (with its header's count and date), and the count tags of one stock record, read along their
// chain in INTAGS<dv> into a list in tag-number order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/stocktake.h"

namespace cvx {

class Run;

struct StocktakingFileCheck {
  bool initialized = false;  // false: the file has length 0
  int16_t record_count = 0;
  std::string stocktake_date;  // yymmdd
};

// Opens INSTK<dv> shared under the file number (a missing file is made, empty), reads its header
// when the file is not empty, and closes it again. The division must be a file-name code.
StocktakingFileCheck CheckStocktakingFile(Run& r, int file_number, const std::string& division);

// Opens INSTK<dv> and INTAGS<dv> of the division under the two numbers and returns their counts,
// each checked against its file's records (a count past them is a damaged file).
struct StocktakingFiles {
  int32_t stock_records = 0;
  int32_t tag_records = 0;
};
StocktakingFiles OpenStocktakingFiles(Run& r, int stock_file, int tag_file, const std::string& division);

// The tags chained from first_tag in the open INTAGS number whose count is tag_records, sorted on
// the tag number when the chain did not come in that order. The list holds at most
// kTagListCapacity tags and ends where the chain comes back to a tag already read. A link to the
// header or past the tag records is a damaged file.
std::vector<CountTagRecord> ReadTagChain(Run& r, int tag_file, int32_t tag_records, int32_t first_tag);

}  // namespace cvx
