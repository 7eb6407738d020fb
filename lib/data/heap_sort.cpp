#include "lib/data/heap_sort.h"

#include <algorithm>
#include <string_view>

#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

std::string_view key_of(std::string_view element, int key_start, int key_length) {
  if (key_start < 1) key_start = 1;
  const size_t from = static_cast<size_t>(key_start - 1);
  if (from >= element.size() || key_length <= 0) return {};
  return element.substr(from, static_cast<size_t>(key_length));
}

// The one heap sort of both routines. less(a, b) compares the keys of elements a and b (1-based),
// exchange(a, b) swaps the elements. Equal keys are exchanged while the heap is built, so the
// order of equal keys is fixed by these steps alone.
template <class Less, class Exchange>
void heap_sort(int count, Less less, Exchange exchange) {
  for (int i = 1; i <= count; ++i) {
    int j = i;
    while (j > 1) {
      int parent = j / 2;
      if (less(j, parent)) break;  // K(parent) > K(j)
      exchange(parent, j);
      j = parent;
    }
  }
  int i = count;
  while (i > 1) {
    exchange(1, i);
    --i;
    int j = 1, c = 2;
    while (c <= i) {
      if (c < i && less(c, c + 1)) ++c;
      if (!less(j, c)) break;
      exchange(j, c);
      j = c;
      c = 2 * j;
    }
  }
}

}  // namespace

void SortArrayByKey(int key_start, int key_length, int count, std::span<std::string> array) {
  if (array.empty()) return;
  count = std::min(count, static_cast<int>(array.size()) - 1);
  if (count < 2) return;
  heap_sort(
      count,
      [&](int a, int b) {
        return key_of(array[static_cast<size_t>(a)], key_start, key_length) <
               key_of(array[static_cast<size_t>(b)], key_start, key_length);
      },
      [&](int a, int b) { std::swap(array[static_cast<size_t>(a)], array[static_cast<size_t>(b)]); });
}

void SortIndexFile(Run& r, int key_start, int key_length, int count, int file_number,
                   [[maybe_unused]] int record_length, int first_record) {
  if (count < 2) return;
  FileTable& f = r.files();
  const int32_t base = first_record - 1;
  auto rec = [&](int i) { return f.read(file_number, base + i); };
  heap_sort(
      count,
      [&](int a, int b) {
        const std::string ra = rec(a), rb = rec(b);
        return key_of(ra, key_start, key_length) < key_of(rb, key_start, key_length);
      },
      [&](int a, int b) {
        const std::string save = rec(a);
        const std::string other = rec(b);
        f.write(file_number, base + a, other);
        f.write(file_number, base + b, save);
      });
}

}  // namespace cvx
