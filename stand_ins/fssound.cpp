// Stand-in for the click-sound library the three switches import by
// ordinal. Every call is logged with its arguments; a test scripts what
// SoundLoad and SoundPlay return (1 once a script runs out).
#include "../framework/click_sound.h"
#include "fssound_control.h"
#include "stand_in_log.h"

#include <string.h>

namespace {

const UINT32 kMaxScript = 64;

struct Script {
    SINT32 results[kMaxScript] = {};
    UINT32 count = 0;
    UINT32 next = 0;

    // Past the end of the script next stays at count, so each later call gives 1 until a new
    // script is set.
    SINT32 take() { return next < count ? results[next++] : 1; }
};

Script load_script;
Script play_script;
UINT32 handles_made = 0;

Script* ScriptOf(const char* operation) {
    if (strcmp(operation, "SoundLoad") == 0) return &load_script;
    if (strcmp(operation, "SoundPlay") == 0) return &play_script;
    return nullptr;
}

}  // namespace

extern "C" {

SINT32 GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path) {
    // Kept because the handle is overwritten before the log line is written, and the line shows
    // what the caller passed in.
    SoundHandle before = handle != nullptr ? *handle : 0;
    SINT32 result = load_script.take();
    // The first successful load gives 0x101, logged as 257. A failed load writes 0 and uses up no
    // number.
    if (handle != nullptr) *handle = result != 0 ? 0x100 + ++handles_made : 0;
    StandInLog("FSSound SoundLoad handle=%u path=%s -> %d", before, path ? path : "(null)", result);
    return result;
}

SINT32 GAUGE_CALL SoundPlay(SoundHandle handle, UINT32 zero) {
    SINT32 result = play_script.take();
    StandInLog("FSSound SoundPlay handle=%u arg=%u -> %d", handle, zero, result);
    return result;
}

void GAUGE_CALL SoundPrepare(SoundHandle handle, UINT32 zero) {
    StandInLog("FSSound SoundPrepare handle=%u arg=%u", handle, zero);
}

void GAUGE_CALL SoundRelease(SoundHandle* handle) {
    // Logged first, since the caller's handle is cleared next.
    StandInLog("FSSound SoundRelease handle=%u", handle != nullptr ? *handle : 0);
    if (handle != nullptr) *handle = 0;
}

int StandInSoundScript(const char* operation, const SINT32* results, UINT32 count) {
    Script* script = operation != nullptr ? ScriptOf(operation) : nullptr;
    // Checked before anything is written, so a refused script leaves the earlier one in force.
    if (script == nullptr || count > kMaxScript) return 0;
    for (UINT32 i = 0; i < count; ++i) script->results[i] = results[i];
    script->count = count;
    // The new script starts at its first result however far the old one had run. A count of 0
    // brings back the plain answer of 1.
    script->next = 0;
    return 1;
}

void StandInSoundReset(void) {
    load_script = Script();
    play_script = Script();
    handles_made = 0;
}

}  // extern "C"
