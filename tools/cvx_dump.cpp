// Prints the records of a record file: cvx_dump FILE RECORD_LENGTH [FIRST [LAST]]
// Each record as offset, hex bytes and the printable text, 16 bytes a line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: cvx_dump FILE RECORD_LENGTH [FIRST [LAST]]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cvx_dump: cannot open %s\n", argv[1]);
    return 1;
  }
  // atol gives 0 for text that is not a number, so the check below catches that as well as a zero
  // or negative length.
  long len = std::atol(argv[2]);
  if (len <= 0) {
    std::fprintf(stderr, "cvx_dump: the record length must be above 0\n");
    return 2;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rounds up so that an incomplete last record is counted: 40 bytes at length 17 give (40 + 16) /
  // 17 = 3.
  long records = static_cast<long>((data.size() + len - 1) / len);
  long first = argc > 3 ? std::atol(argv[3]) : 1;
  long last = argc > 4 ? std::atol(argv[4]) : records;
  // Out-of-range limits are pulled in, not refused. A FIRST above LAST just prints no records.
  if (first < 1) first = 1;
  if (last > records) last = records;
  std::printf("%s: %zu bytes, %ld records of %ld\n", argv[1], data.size(), records, len);
  for (long k = first; k <= last; ++k) {
    std::printf("record %ld\n", k);
    size_t start = static_cast<size_t>((k - 1) * len);
    for (long off = 0; off < len; off += 16) {
      std::printf("  %4ld ", off);
      std::string text;
      for (long i = off; i < off + 16 && i < len; ++i) {
        size_t at = start + static_cast<size_t>(i);
        // Reached only in an incomplete last record. The dashes keep the hex column's width, and
        // the text column gets nothing for them.
        if (at >= data.size()) {
          std::printf(" --");
          continue;
        }
        unsigned char c = static_cast<unsigned char>(data[at]);
        std::printf(" %02x", c);
        text.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '.');
      }
      std::printf("  %s\n", text.c_str());
    }
  }
  return 0;
}
