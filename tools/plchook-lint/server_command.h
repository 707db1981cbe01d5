#ifndef PLCHOOK_LINT_SERVER_COMMAND_H
#define PLCHOOK_LINT_SERVER_COMMAND_H

#include <string>
#include <vector>

// `plchook-lint server`: the language server on standard input and output.
int RunServerCommand(const char* program, const std::vector<std::string>& args);

#endif
