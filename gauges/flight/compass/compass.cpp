// The compass: one needle on the heading as the host delivers it. Its header
// is of version 800 and names no life-cycle routines, so the host processes
// the element tree without calls into the module; the compass calls no host
// operation at all.
//
// The gauge callback binds the outside sound library GaugeSound at run time
// through the platform's loader and, on pre-kill, makes it end its sounds
// and gives back the one reference this gauge life took. The compass plays
// and stops no sound itself.
#include "compass_tables.h"
#include "host_panel.h"
#include "platform_library.h"

namespace {

extern GAUGE_HEADER_800 CompassHeader;

// Heading in degrees.
constexpr SINT32 HeadingToken = 83;

// Both tables hold only the end entry: no host failure affects the compass.
FAILURE_ENTRY CompassFaceFailures[] = {{0, 0}};
FAILURE_ENTRY CompassNeedleFailures[] = {{0, 0}};

// The drawing option that only this gauge sets, with transparency and erase.
constexpr UINT32 CompassImageFlags = ImageTransparent | ImageErase | ImageHostOption;

// ---------------------------------------------------------------------------
// Sound library binding. All empty at load.
// ---------------------------------------------------------------------------

const char SoundLibraryName[] = "GaugeSound";  // the loader adds the extension

// The library as last loaded or found; 0 while none is held.
LIBRARY_HANDLE SoundLibraryHandle = 0;
// The reference this gauge's own load took, given back on pre-kill; 0 while
// it holds none. Finding a library that something else loaded takes no
// reference, so only this one is ever released.
LIBRARY_HANDLE SoundLibraryReference = 0;

// Looked up and kept; the compass calls only TerminateSounds.
GAUGE_LIBRARY_ENTRY* GaugePlaySoundEntry = 0;
GAUGE_LIBRARY_ENTRY* GaugeStopSoundEntry = 0;
GAUGE_LIBRARY_ENTRY* TerminateSoundsEntry = 0;

void LoadSoundLibrary() {
    SoundLibraryHandle = PlatformLoadLibrary(SoundLibraryName);
    if (SoundLibraryReference == 0) SoundLibraryReference = SoundLibraryHandle;
}

// The library if it is loaded already, else a new load of it.
void FindOrLoadSoundLibrary() {
    SoundLibraryHandle = PlatformFindLibrary(SoundLibraryName);
    if (SoundLibraryHandle == 0) LoadSoundLibrary();
}

// Each result replaces the kept entry point. Without a handle nothing is
// looked up: a lookup on an empty handle would search the main program
// (Windows) or every loaded library (natively) and could bind a stranger.
void LookUpSoundEntries() {
    if (SoundLibraryHandle == 0) {
        GaugePlaySoundEntry = 0;
        GaugeStopSoundEntry = 0;
        TerminateSoundsEntry = 0;
        return;
    }
    GaugePlaySoundEntry = PlatformLookup(SoundLibraryHandle, "GaugePlaySound");
    GaugeStopSoundEntry = PlatformLookup(SoundLibraryHandle, "GaugeStopSound");
    TerminateSoundsEntry = PlatformLookup(SoundLibraryHandle, "TerminateSounds");
}

// Ends the library's sounds and gives back this life's reference; the next
// pre-initialize loads the library again.
void ReleaseSoundLibrary() {
    if (TerminateSoundsEntry != 0) TerminateSoundsEntry();
    if (SoundLibraryReference != 0) PlatformFreeLibrary(SoundLibraryReference);
    SoundLibraryReference = 0;
    SoundLibraryHandle = 0;
    GaugePlaySoundEntry = 0;
    GaugeStopSoundEntry = 0;
    TerminateSoundsEntry = 0;
}

// ---------------------------------------------------------------------------
// Needle and gauge callback
// ---------------------------------------------------------------------------

// The heading as the host refreshed it into the needle's own variable: no
// conversion, no limit.
FLOAT64 GAUGE_CALL CompassNeedleValue(ELEMENT_NEEDLE* element) { return element->source_var.var_value; }

void GAUGE_CALL CompassGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)extra;
    switch (service_id) {
    case ServicePreInitialize:
        if (SoundLibraryHandle == 0) LoadSoundLibrary();
        LookUpSoundEntries();
        break;
    case ServicePreUpdate:
        // While it is missing, every update tries to load it again.
        FindOrLoadSoundLibrary();
        LookUpSoundEntries();
        break;
    case ServicePreDraw:
        // Word 50 of the compass's own header is the host's; the compass
        // only marks it once and never reads it otherwise.
        if (GAUGE_HEADER_800_LAST_WORD(&CompassHeader) == 0) GAUGE_HEADER_800_LAST_WORD(&CompassHeader) = 1;
        break;
    case ServicePreKill:
        FindOrLoadSoundLibrary();
        LookUpSoundEntries();
        ReleaseSoundLibrary();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Element chain: face, then the needle.
// ---------------------------------------------------------------------------

#define COMPASS_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT CompassDial[CompassDialRowCount] = {COMPASS_DIAL_ROWS(COMPASS_DIAL_POINT)};
#undef COMPASS_DIAL_POINT

ELEMENT_NEEDLE CompassNeedle = {
    {
        ELEMENT_TYPE_NEEDLE,          // kind
        CompassNeedleBitmap,          // bitmap
        {CompassPivotX, CompassPivotY}, // pivot on the face
        {0, 0},                       // previous position
        {CompassNeedlePivotX, CompassNeedlePivotY}, // pivot in the needle
        &CompassHeader.header,        // gauge header
        0,                            // previous element
        0,                            // next list: the end of the chain
        CompassNeedleFailures,        // failure table
        CompassImageFlags,            // image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {HeadingToken, 0, 0, 0.0, 0.0},               // own variable
    {0},                                          // host words
    CompassDial,                                  // table
    CompassDialRowCount,                          // row count
    {0},                                          // host words
    CompassNeedleValue,                           // update routine
    {0},                                          // host words
};

ELEMENT_HEADER* CompassFaceNext[] = {&CompassNeedle.header, 0};

ELEMENT_STATIC_IMAGE CompassFace = {
    {
        ELEMENT_TYPE_STATIC_IMAGE,    // kind
        CompassFaceBitmap,            // bitmap
        {0, 0},                       // position
        {0, 0},                       // previous position
        {0, 0},                       // offset
        &CompassHeader.header,        // gauge header
        0,                            // previous element
        CompassFaceNext,              // next list
        CompassFaceFailures,          // failure table
        CompassImageFlags,            // image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {0},  // host words
};

// The root alone, without an end entry after it: the host uses only the
// first entry.
ELEMENT_HEADER* CompassElements[] = {&CompassFace.header};

// No click areas and no tooltip.
MOUSE_RECT CompassMouse[] = {
    // kind              box            cursor      help id  flags  event  routine  extra
    {MouseRectParent,    {0, 0, 0, 0},  CursorNone, 0,       0,     0,     0,       0},
    {MouseRectEndParent, {0, 0, 0, 0},  CursorNone, 0,       0,     0,     0,       0},
    {MouseRectEnd,       {0, 0, 0, 0},  CursorNone, 0,       0,     0,     0,       0},
};

GAUGE_HEADER_800 CompassHeader = {
    {
        GAUGE_HEADER_VERSION_800,  //  1 version
        "Zo_Compass",              //  2 name
        CompassElements,           //  3 element list
        0,                         //  4 query
        0,                         //  5 install
        0,                         //  6 initialize
        0,                         //  7 update
        0,                         //  8 generate
        0,                         //  9 draw
        0,                         // 10 kill
        0,                         // 11 reserved
        100,                       // 12 default width, mm
        0,                         // 13 default height
        0.0f,                      // 14 x adjust
        0.0f,                      // 15 y adjust
        0,                         // 16 reserved
        0,                         // 17 reserved
        0,                         // 18 position x
        0,                         // 19 position y
        0,                         // 20 reserved
        CompassMouse,              // 21 mouse table
        CompassGaugeCallback,      // 22 gauge callback
        0,                         // 23 user data
        {0},                       // 24 to 30 reserved
    },
    {0},  // 31 to 50: the host's; word 50 is marked on the first pre-draw
};

// The host's hooks for the start and end of the module: two routines of
// their own, both empty.
void GAUGE_CALL CompassModuleInit(void) {}
void GAUGE_CALL CompassModuleDeinit(void) {}

}  // namespace

extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};

GAUGESLINKAGE Linkage = {
    GAUGE_MODULE_ID,           // module identifier
    CompassModuleInit,         // module init
    CompassModuleDeinit,       // module deinit
    0,                         // flags
    0,                         // status
    GAUGE_MODULE_VERSION_800,  // module version
    {&CompassHeader.header, 0},// the one gauge header, then 0
};
}
