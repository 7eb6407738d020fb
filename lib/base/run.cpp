/*
 * Ties a FileTable's life to its Run; deleting it needs the complete type.
 */
#include "lib/base/run.h"

#include "lib/base/record_file.h"

namespace cvx {

Run::Run(ContextBlock& c, Station& s, std::string code)
    : cb(c), st(s), program_code(std::move(code)), files_(std::make_unique<FileTable>(*this)) {}

Run::~Run() = default;

}  // namespace cvx
