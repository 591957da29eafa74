// The stand-in sound libraries write one line per call to the file named by
// the environment variable STAND_IN_SOUND_LOG (nothing when it is unset), so
// a test can read what was called even after a library was unloaded.
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#if defined(_WIN32)
extern "C" __declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* buffer,
                                                                                 unsigned long size);
#endif

#define STAND_IN_SOUND_LOG "STAND_IN_SOUND_LOG"

// Reads the variable at every call: the test may point it elsewhere between
// calls, and on Windows only the process environment sees such a change.
static inline bool StandInLogPath(char* path, size_t size) {
#if defined(_WIN32)
    unsigned long length = GetEnvironmentVariableA(STAND_IN_SOUND_LOG, path, (unsigned long)size);
    return length > 0 && length < size;
#else
    const char* value = getenv(STAND_IN_SOUND_LOG);
    if (value == nullptr || value[0] == '\0') return false;
    snprintf(path, size, "%s", value);
    return true;
#endif
}

static inline void StandInLog(const char* format, ...) {
    char path[1024];
    if (!StandInLogPath(path, sizeof path)) return;
    FILE* log = fopen(path, "a");
    if (log == nullptr) return;
    va_list args;
    va_start(args, format);
    vfprintf(log, format, args);
    va_end(args);
    fputc('\n', log);
    fclose(log);
}
