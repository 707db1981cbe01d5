#include "shared/sandbox.h"

#include <windows.h>

#include <stdexcept>

#include "support/win32_files.h"
#include "text.h"

namespace plchook::conform {

Sandbox::Sandbox(const std::string& name) {
  path_ = plchook::WidePathToAnsi(plchook::CurrentFolder()) + "\\" + name;
  plchook::RemoveTree(path_);
  if (!::CreateDirectoryW(plchook::AnsiPathToWide(path_).c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + plchook_host::AnsiToUtf8(path_));
  }
}

Sandbox::~Sandbox() { plchook::RemoveTree(path_); }

}  // namespace plchook::conform
