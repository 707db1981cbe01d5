// A folder of a check's own for the files it gives the hooks.
#ifndef PLCHOOK_CONFORM_SHARED_SANDBOX_H
#define PLCHOOK_CONFORM_SHARED_SANDBOX_H

#include <string>

namespace plchook::conform {

// A fresh folder `name` below the current directory (what was there is removed first), removed
// with its content at scope exit. Its paths are in the ANSI code page, as the hooks take them.
// Throws std::runtime_error when it cannot be created.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name);
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();
  const std::string& path() const { return path_; }  // absolute, no trailing backslash
  std::string Join(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

}  // namespace plchook::conform

#endif
