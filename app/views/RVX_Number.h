#pragma once

#include <cstdint>

// A mutable number that several objects share to count one thing (the
// article comment screens); 0 when made.
class RVX_Number {
 public:
  std::int64_t number() const { return number_; }
  void setNumber(std::int64_t number) { number_ = number; }

 private:
  std::int64_t number_ = 0;
};
