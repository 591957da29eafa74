// The switches' click sound (click_sound.h): loaded after install, played
// on a click, released before kill.
#include "click_sound.h"

void ClickSoundPostInstall(ClickSound* sound) {
    sound->available = SoundLoad(&sound->handle, sound->path);
    if (sound->available != 0) SoundPrepare(sound->handle, 0);
}

void PlayClickSound(ClickSound* sound) {
    if (sound->available == 0) return;
    if (SoundPlay(sound->handle, 0) != 0) return;
    sound->available = SoundLoad(&sound->handle, sound->path);
    if (sound->available == 1) SoundPlay(sound->handle, 0);
}

void ClickSoundPreKill(ClickSound* sound) { SoundRelease(&sound->handle); }
