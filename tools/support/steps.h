#ifndef PLCHOOK_SUPPORT_STEPS_H
#define PLCHOOK_SUPPORT_STEPS_H

// How a test or a check tells a stand-in program what to do: steps in an environment variable
// that the stand-in inherits.
#include <windows.h>

#include <string>
#include <vector>

namespace plchook_test {

inline std::string ReadEnvironment(const char* name) {
  char value[32768];  // the most an environment variable holds
  const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// The ';'-separated steps a test hands a test double through its environment.
inline std::vector<std::string> SplitSteps(const std::string& steps) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < steps.size()) {
    const std::size_t end = steps.find(';', start);
    parts.push_back(
        steps.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace plchook_test

#endif
