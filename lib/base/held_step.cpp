#include "lib/base/held_step.h"

namespace cvx {

// Holding the signals themselves belongs to the terminal layer; until it offers that, a step is
// only marked.
HeldStep::HeldStep(Run& r) : r_(r) {}
HeldStep::~HeldStep() = default;

}  // namespace cvx
