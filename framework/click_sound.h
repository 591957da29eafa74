// The click sound of the three switches, played through the outside sound
// library that their modules import by ordinal.
#pragma once

#include "gauge_records.h"

typedef UINT32 SoundHandle;

extern "C" {
// Ordinal 1: fills *handle; 1 = loaded, 0 = not loaded.
SINT32 GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path);
// Ordinal 7: non-zero = played; 0 = the handle must be loaded again.
SINT32 GAUGE_CALL SoundPlay(SoundHandle handle, UINT32 zero);
// Ordinal 11.
void GAUGE_CALL SoundPrepare(SoundHandle handle, UINT32 zero);
// Ordinal 14: accepts a handle that never held a loaded sound.
void GAUGE_CALL SoundRelease(SoundHandle* handle);
}

struct ClickSound {
    SINT32 available;    // the last SoundLoad result; 0 keeps the gauge silent
    SoundHandle handle;  // written only by the sound library
    const char* path;    // relative path, passed to the library unchanged
};

// On post-install: load, and prepare when the load succeeded.
void ClickSoundPostInstall(ClickSound* sound);

// Run by a click handler: play; on a refused play, load once more and, when
// that succeeds, play once more whatever it returns.
void PlayClickSound(ClickSound* sound);

// On pre-kill: release, whether or not a load ever succeeded. The flag stays;
// the next post-install loads again.
void ClickSoundPreKill(ClickSound* sound);
