#include "lib/base/held_step.h"

#include "platform/terminal.h"

namespace cvx {

// The signals are the terminal layer's: it holds them, and leaves by the one noted when the
// outermost step is let go.
HeldStep::HeldStep(Run& r) : r_(r) { hold_end_signals(); }
HeldStep::~HeldStep() { release_end_signals(); }

bool HeldStep::hung_up() { return terminal_hung_up(); }

}  // namespace cvx
