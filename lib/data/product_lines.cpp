#include "lib/data/product_lines.h"

#include <algorithm>

#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

ProductLineList LoadProductLineList(Run& r, int n, size_t capacity, ProductLineForm form, bool ascending) {
  FileTable& ft = r.files();
  ft.open(n, DataFileName(r.cb, "INPRLINE"), kProductLineRecordLength);
  ProductLineList list;
  const int32_t records = ft.records_in_file(n);
  if (records > 0) {
    // A header that counts more lines than the file holds would read zero records as lines.
    int count = std::clamp<int>(ft.count(n), 0, std::max(0, records - 1));
    list = LoadProductLineList(count, [&](int k) { return ft.read(n, k); }, capacity, form, ascending);
  }
  ft.close(n);
  return list;
}

}  // namespace cvx
