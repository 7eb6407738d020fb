// The product-line list that the reading programs load at start-up from INPRLINE.
#pragma once

#include <cstddef>

#include "formats/inprline.h"

namespace cvx {

class Run;

// Opens INPRLINE shared under the file number, takes the lines of its header, keeps the live codes
// once each (the first record of a code wins), at most `capacity` of them, in the program's form,
// sorted on the code when `ascending`; closes the file. An empty file gives an empty list.
ProductLineList LoadProductLineList(Run& r, int file_number, size_t capacity, ProductLineForm form, bool ascending);

}  // namespace cvx
