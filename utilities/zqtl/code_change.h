// ZQTL's "Change inventory code": one product code renamed in the item file of every division, in
// the product index (rebuilt and sorted) and in every file of this module and the other modules
// that stores product codes.
//
// The pair of codes is kept in a flushed work file from before the index is replaced until the last
// file is done; while it is there the job is not finished, the next call finishes it (each file's
// replacement may run again) and the utilities' other bulk jobs refuse to start.
#pragma once

namespace cvx {

class Run;

// The whole job: the screen, the two codes, the confirmation and the replacement, or the
// replacement of a change that was cut short. Opens its files under the utilities' numbers and
// closes them before it returns.
void ChangeProductCode(Run& r);

// True while a change of code has been started and not finished.
bool CodeChangePending(Run& r);

}  // namespace cvx
