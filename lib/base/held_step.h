// A step of several writes that must not be cut short by the user's side: while one is held, a
// hang-up or termination signal is only noted; when the outermost step ends, the program leaves
// with the terminal restored. Steps nest.
#pragma once

namespace cvx {

class Run;

class HeldStep {
 public:
  explicit HeldStep(Run& r);
  ~HeldStep();
  HeldStep(const HeldStep&) = delete;
  HeldStep& operator=(const HeldStep&) = delete;

  // True when the terminal has hung up during a held step: no one can answer a question until
  // the step ends and the program leaves.
  static bool hung_up();

 private:
  Run& r_;
};

}  // namespace cvx
