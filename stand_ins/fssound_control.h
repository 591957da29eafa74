// What a test may call in the stand-in click-sound library, besides the four
// ordinals a module imports. A test links the library and calls these by
// name; the modules loaded in the same process share its state.
#pragma once

#include "../framework/gauge_records.h"

#if defined(_WIN32)
#define STAND_IN_EXPORT
#else
#define STAND_IN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// The next `count` results of "SoundLoad" or "SoundPlay"; 1 after them.
// Returns 0 for an unknown operation or a script longer than 64.
STAND_IN_EXPORT int StandInSoundScript(const char* operation, const SINT32* results, UINT32 count);
// Forgets every script and numbers handles from the start again.
STAND_IN_EXPORT void StandInSoundReset(void);
}
