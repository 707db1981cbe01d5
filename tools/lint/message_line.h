#ifndef PLCHOOK_LINT_MESSAGE_LINE_H
#define PLCHOOK_LINT_MESSAGE_LINE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace plchook::lint {

// The lint's own messages are one line each, whatever the input: what comes from outside (an
// option's value, a baseline's text) can neither end the line nor begin another, which a CI
// runner could read as a command of its own, nor make a line of megabytes.

// `text` with each control character as `%XX` (two upper-case hex digits), as file names are
// written, and cut to at most `longest` bytes (at a character's start) with "..." where it was
// cut.
std::string MessageLine(std::string_view text, std::size_t longest = 1000);

// A value from outside, quoted in a message: MessageLine's, cut to 60 bytes.
std::string ShownValue(std::string_view value);

}  // namespace plchook::lint

#endif
