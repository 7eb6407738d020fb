#pragma once
#include <cstddef>
namespace cvx { struct FieldSpec { const char* name; size_t offset; size_t width; }; }
