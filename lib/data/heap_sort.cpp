#include "lib/data/heap_sort.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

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

namespace {

// A private file of at most this size is sorted in memory.
constexpr size_t kInMemoryBytes = size_t{4} << 20;

// The same steps on the records held in one block: the exchanges move record numbers in a
// permutation and the comparisons read the keys in place, so every step compares and exchanges
// exactly what the record-at-a-time form does, and the block is written back in the order reached.
void sort_block(std::string& block, size_t len, int key_start, int key_length, int count) {
  if (key_start < 1) key_start = 1;
  const size_t from = static_cast<size_t>(key_start - 1);
  const size_t klen = from >= len || key_length <= 0 ? 0 : std::min(static_cast<size_t>(key_length), len - from);
  std::vector<int32_t> at(static_cast<size_t>(count) + 1);
  for (int i = 1; i <= count; ++i) at[static_cast<size_t>(i)] = i - 1;
  const char* keys = block.data() + from;
  heap_sort(
      count,
      [&](int a, int b) {
        return klen != 0 && std::memcmp(keys + static_cast<size_t>(at[static_cast<size_t>(a)]) * len,
                                        keys + static_cast<size_t>(at[static_cast<size_t>(b)]) * len, klen) < 0;
      },
      [&](int a, int b) { std::swap(at[static_cast<size_t>(a)], at[static_cast<size_t>(b)]); });
  std::string sorted(block.size(), '\0');
  for (int i = 1; i <= count; ++i)
    std::memcpy(sorted.data() + static_cast<size_t>(i - 1) * len,
                block.data() + static_cast<size_t>(at[static_cast<size_t>(i)]) * len, len);
  block.swap(sorted);
}

}  // namespace

void SortIndexFile(Run& r, int key_start, int key_length, int count, int file_number,
                   [[maybe_unused]] int record_length, int first_record) {
  if (count < 2) return;
  FileTable& f = r.files();
  const int32_t base = first_record - 1;
  const size_t len = f.record_length(file_number);
  // A file that no other station can have open is read once, sorted in memory and written back:
  // nobody can see the steps in between, and the record-at-a-time form writes every record of the
  // range too (each one is exchanged with the first at least once), so the file ends byte for byte
  // the same, a short or torn file included.
  if (f.exclusive(file_number) && len > 0 && static_cast<size_t>(count) * len <= kInMemoryBytes) {
    std::string block = f.read_block(file_number, base + 1, count);
    sort_block(block, len, key_start, key_length, count);
    f.write_block(file_number, base + 1, block);
    return;
  }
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
