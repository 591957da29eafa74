// The library entry point of a .gau: the module runs no code of its own
// when it is loaded or unloaded.
#include "gauge_records.h"

#if defined(_WIN32)
// The library entry: reports success for every reason and does nothing else.
extern "C" int GAUGE_CALL GaugeModuleEntry(void* /*instance*/, UINT32 /*reason*/, void* /*reserved*/) { return 1; }
#endif
