// What the host's thread goes on doing after an unload, for what a DLL left behind to show itself.
#ifndef PLCHOOK_CONFORM_SHARED_UNLOAD_PUMP_H
#define PLCHOOK_CONFORM_SHARED_UNLOAD_PUMP_H

namespace plchook::conform {

// Does for a short fixed while what the host's thread goes on doing after an unload, for a timer
// or a windows hook that the unloaded DLL left behind, and its threads, to show themselves
// (through the fault watch): pumps its messages, makes, shows and destroys a window, sends and
// posts it messages, runs a modal loop. Detection only: nothing seen is no failure. Reports
// progress as it goes.
void PumpAfterUnload();

}  // namespace plchook::conform

#endif
