#pragma once

// A shared library opened while the program runs rather than when it starts,
// for what only some runs need: a start then neither loads it nor the
// libraries it brings. Opened once and kept for the process's life.

#include <string>

namespace fnd {

class DynamicLibrary {
 public:
  // By its versioned name, e.g. "libzbar.so.0".
  explicit DynamicLibrary(const char* soname);
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Whether the library and every function bound so far were found.
  bool usable() const { return problem_.empty(); }
  // What was missing, for the log; empty while usable.
  const std::string& problem() const { return problem_; }

  // Points `function` at the library's function `name`; null (and the
  // library unusable) when there is none.
  template <class Function>
  void bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(symbol(name));
  }

 private:
  void* symbol(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace fnd
