// The platform's library loader (platform_library.h): the Windows loader's
// calls on win32, the dynamic linker's natively.
#include "platform_library.h"

#if defined(_WIN32)

extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
}

LIBRARY_HANDLE PlatformLoadLibrary(const char* name) { return LoadLibraryA(name); }
LIBRARY_HANDLE PlatformFindLibrary(const char* name) { return GetModuleHandleA(name); }
// A null handle would name the main program; without a library there is
// nothing to look up or give back.
GAUGE_LIBRARY_ENTRY* PlatformLookup(LIBRARY_HANDLE library, const char* entry_name) {
    if (library == 0) return 0;
    return reinterpret_cast<GAUGE_LIBRARY_ENTRY*>(GetProcAddress(library, entry_name));
}
void PlatformFreeLibrary(LIBRARY_HANDLE library) {
    if (library != 0) FreeLibrary(library);
}

#else

#include <dlfcn.h>
#include <string.h>

// "GaugeSound" becomes "GaugeSound.so", found along the dynamic linker's
// search path as a bare library name is.
static bool LibraryFileName(const char* name, char* file, size_t size) {
    size_t length = strlen(name);
    if (length + 4 > size) return false;
    memcpy(file, name, length);
    memcpy(file + length, ".so", 4);
    return true;
}

LIBRARY_HANDLE PlatformLoadLibrary(const char* name) {
    char file[256];
    if (!LibraryFileName(name, file, sizeof file)) return 0;
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

LIBRARY_HANDLE PlatformFindLibrary(const char* name) {
    char file[256];
    if (!LibraryFileName(name, file, sizeof file)) return 0;
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // RTLD_NOLOAD still counts a reference; give it back at once, as the
    // Windows call takes none.
    if (library != 0) dlclose(library);
    return library;
}

// dlsym on a null handle would search every loaded library.
GAUGE_LIBRARY_ENTRY* PlatformLookup(LIBRARY_HANDLE library, const char* entry_name) {
    if (library == 0) return 0;
    return reinterpret_cast<GAUGE_LIBRARY_ENTRY*>(dlsym(library, entry_name));
}

void PlatformFreeLibrary(LIBRARY_HANDLE library) {
    if (library != 0) dlclose(library);
}

#endif
