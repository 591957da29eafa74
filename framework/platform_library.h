// The platform's library loader, as the compass reaches its sound library at
// run time: the Windows loader calls on win32, the dynamic linker natively.
#pragma once

typedef void* LIBRARY_HANDLE;
typedef void(GAUGE_LIBRARY_ENTRY)(void);

// Loads the library by its base name ("GaugeSound"); the loader adds the
// platform's extension and searches its usual paths. 0 when not found.
LIBRARY_HANDLE PlatformLoadLibrary(const char* name);
// The library if it is loaded already, without taking a reference; else 0.
LIBRARY_HANDLE PlatformFindLibrary(const char* name);
// An entry point by name, or 0; 0 without a library.
GAUGE_LIBRARY_ENTRY* PlatformLookup(LIBRARY_HANDLE library, const char* entry_name);
// Gives back one reference taken by PlatformLoadLibrary; nothing for 0.
void PlatformFreeLibrary(LIBRARY_HANDLE library);
