// Numbers and texts as conform's messages show them.
#ifndef PLCHOOK_CONFORM_SHARED_SHOWN_TEXT_H
#define PLCHOOK_CONFORM_SHARED_SHOWN_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace plchook::conform {

// "0x0000ABCD".
std::string Hex(uint32_t value);
// "0xABCD", at least four digits.
std::string Hex16(uint32_t value);
// A text shown in a message: printable ASCII as it is, other bytes and the backslash as \xNN, cut
// at `max` bytes with the whole length said.
std::string Printable(const std::string& text, std::size_t max = 40);
// Equal but for the case of ASCII letters.
bool EqualNoCase(const std::string& a, const std::string& b);
// The name of an exception code ("access violation"), "exception" for one without a name here.
std::string ExceptionName(unsigned long code);

}  // namespace plchook::conform

#endif
