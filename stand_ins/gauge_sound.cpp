// Stand-in for the sound library the compass loads by name at run time. It
// logs its loads and unloads and every call. Built a second time without
// TerminateSounds, so a test can offer the compass a library that lacks it.
#include "stand_in_log.h"

#if defined(_WIN32)
#define GAUGE_SOUND_EXPORT extern "C"
#else
#define GAUGE_SOUND_EXPORT extern "C" __attribute__((visibility("default")))
#endif

GAUGE_SOUND_EXPORT int GaugePlaySound(const char* name, int loop) {
    StandInLog("GaugeSound GaugePlaySound %s %d", name ? name : "(null)", loop);
    return 1;
}

GAUGE_SOUND_EXPORT int GaugeStopSound(const char* name) {
    StandInLog("GaugeSound GaugeStopSound %s", name ? name : "(null)");
    return 1;
}

#if !defined(GAUGE_SOUND_WITHOUT_TERMINATE)
GAUGE_SOUND_EXPORT void TerminateSounds(void) { StandInLog("GaugeSound TerminateSounds"); }
#endif

#if defined(_WIN32)
extern "C" int __stdcall DllMain(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reserved;
    if (reason == 1) StandInLog("GaugeSound load");
    if (reason == 0) StandInLog("GaugeSound unload");
    return 1;
}
#else
__attribute__((constructor)) static void GaugeSoundLoaded() { StandInLog("GaugeSound load"); }
__attribute__((destructor)) static void GaugeSoundUnloaded() { StandInLog("GaugeSound unload"); }
#endif
