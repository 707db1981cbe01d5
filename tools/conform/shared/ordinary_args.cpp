#include "shared/ordinary_args.h"

#include <cstddef>
#include <stdexcept>

#include "plchook_hooks.hpp"

namespace plchook::conform {

namespace {

using OrdinaryFn = Args (*)(Scratch&, uintptr_t);

// The arguments of the hook tagged `Hook`. Left undefined for the hooks that do work, so that
// each needs its own specialisation below; a fixed answer reads none of its positions.
template <class Hook, bool kFixed = Hook::kFixedAnswer != PLCHOOK_NO_FIXED_ANSWER>
struct Ordinary;

template <class Hook>
struct Ordinary<Hook, true> {
  static Args Of(Scratch&, uintptr_t unread) {
    return Args(ArityOf<typename Hook::Fn>::value, unread);
  }
};

template <>
struct Ordinary<hooks::HDllProjectOpen> {
  static Args Of(Scratch& s, uintptr_t unread) { return {unread, P(s.project)}; }
};
template <>
struct Ordinary<hooks::HDllGetECIPath> {
  static Args Of(Scratch& s, uintptr_t) { return {P(s.path)}; }
};
template <>
struct Ordinary<hooks::HDllPostCompileECI> {
  static Args Of(Scratch& s, uintptr_t unread) { return {unread, unread, P(s.eciFile)}; }
};
template <>
struct Ordinary<hooks::HDllCheckPragma> {
  static Args Of(Scratch& s, uintptr_t unread) {
    return {unread, unread, unread, P(s.pragma), P(&s.count), P(s.records)};
  }
};
template <>
struct Ordinary<hooks::HDllGetIECAddressOffsetEx> {
  static Args Of(Scratch& s, uintptr_t unread) {
    return {unread, unread, 'W', unread, unread, P(s.components), unread, 0, unread, P(&s.offset)};
  }
};
// Argument 3 null: nothing is edited, in either phase.
template <>
struct Ordinary<hooks::HDllBoxProperties> {
  static Args Of(Scratch& s, uintptr_t unread) { return {unread, unread, 0, 0, P(&s.size)}; }
};
template <>
struct Ordinary<hooks::HDllParameterManagerHasOEMInput> {
  static Args Of(Scratch& s, uintptr_t unread) { return {unread, P(s.listType)}; }
};
template <>
struct Ordinary<hooks::HDllParameterManagerOEMInput> {
  static Args Of(Scratch& s, uintptr_t unread) {
    return {0, unread, unread, unread, P(s.text1), P(s.text2), P(&s.result)};
  }
};

// In the order of kHookEntries.
constexpr OrdinaryFn kOrdinary[] = {
#define PLCHOOK_CONFORM_ORDINARY(function, exportName, fixedAnswer) &Ordinary<hooks::function>::Of,
    PLCHOOK_HOOKS(PLCHOOK_CONFORM_ORDINARY)
#undef PLCHOOK_CONFORM_ORDINARY
};

}  // namespace

Args OrdinaryArgs(const HookEntry& hook, Scratch& s, uintptr_t unread) {
  std::size_t index = 0;
  while (index < kHookEntryCount && &kHookEntries[index] != &hook) ++index;
  if (index == kHookEntryCount) {
    throw std::logic_error(std::string("not an entry of the hook table: ") + hook.function);
  }
  Args args = kOrdinary[index](s, unread);
  if (args.size() != hook.arity) {
    throw std::logic_error(std::string("the ordinary arguments of ") + hook.function + " are " +
                           std::to_string(args.size()) + ", it declares " +
                           std::to_string(hook.arity));
  }
  return args;
}

}  // namespace plchook::conform
