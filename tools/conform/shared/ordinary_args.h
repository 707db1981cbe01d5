// The arguments the host passes each hook in an ordinary call.
#ifndef PLCHOOK_CONFORM_SHARED_ORDINARY_ARGS_H
#define PLCHOOK_CONFORM_SHARED_ORDINARY_ARGS_H

#include <cstdint>
#include <string>

#include "plchook.h"
#include "shared/hook_table.h"
#include "shared/sandbox.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

// Buffers and paths the ordinary calls of every hook point at; the project files live in an
// empty sandbox, so those calls find and delete nothing.
struct Scratch {
  Scratch() : sandbox("conform-calls") {
    project = sandbox.Join("Conform.pro");
    eciFile = sandbox.Join("Conform.ECI");
  }
  Sandbox sandbox;
  std::string project, eciFile;
  char path[PLCHOOK_PATH_SIZE] = {};
  int32_t count = 0;
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
  uint16_t components[2] = {3, 1};
  int32_t offset = 0;
  int32_t size = 0;
  char* result = nullptr;
  std::string pragma = "parameter list subindex=2 MIN=5 MAX=1 value=9";
  std::string text1 = "conform text 1", text2 = "conform text 2";
  std::string listType = "variables";
  std::string empty;
};

// The arguments `hook` (an entry of kHookEntries) reads, filled as the host fills them, one for
// each parameter it declares; `unread` goes into every position the hook does not read. Every
// hook that does work has its arguments written out: one added to the list without them does not
// compile.
Args OrdinaryArgs(const HookEntry& hook, Scratch& s, uintptr_t unread);

}  // namespace plchook::conform

#endif
