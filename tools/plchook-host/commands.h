/*
 * Declares the entry points of the host program's subcommands, grouped by the source file that
 * defines them; each takes the invocation and returns an int status.
 */
#ifndef PLCHOOK_HOST_COMMANDS_H
#define PLCHOOK_HOST_COMMANDS_H

#include "host.h"

namespace plchook_host {

// hook_commands.cpp
int RunExports(Invocation& call);
int RunFixed(Invocation& call);
int RunOffset(Invocation& call);
int RunEciPath(Invocation& call);
int RunCleanEci(Invocation& call);

// editing_commands.cpp
int RunEditBox(Invocation& call);
int RunOemInput(Invocation& call);

// conform_command.cpp
int RunConform(Invocation& call);

// pragma_commands.cpp
int RunCheckPragma(Invocation& call);
int RunLint(Invocation& call);

}  // namespace plchook_host

#endif
