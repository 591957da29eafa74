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
FAILURE_ENTRY CompassFaceFailures[] = {{.key = 0, .action = 0}};
FAILURE_ENTRY CompassNeedleFailures[] = {{.key = 0, .action = 0}};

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

void GAUGE_CALL CompassGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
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
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Element chain: face, then the needle.
// ---------------------------------------------------------------------------

#define COMPASS_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT CompassDial[CompassDialRowCount] = {COMPASS_DIAL_ROWS(COMPASS_DIAL_POINT)};
#undef COMPASS_DIAL_POINT

ELEMENT_NEEDLE CompassNeedle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = CompassNeedleBitmap,
               .position = {CompassPivotX, CompassPivotY},
               .previous_position = {0, 0},
               .ofs = {CompassNeedlePivotX, CompassNeedlePivotY},
               .gauge_header = &CompassHeader.header,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = CompassNeedleFailures,
               .image_flags = CompassImageFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(HeadingToken),
    .host_words1 = {},
    .nonlinearity_table = CompassDial,
    .nonlinearity_table_size = CompassDialRowCount,
    .host_words2 = {},
    .update_cb = CompassNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* CompassFaceNext[] = {&CompassNeedle.header, 0};

ELEMENT_STATIC_IMAGE CompassFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = CompassFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &CompassHeader.header,
               .previous_element = 0,
               .next_element = CompassFaceNext,
               .failure_systems = CompassFaceFailures,
               .image_flags = CompassImageFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// The root alone, without an end entry after it: the host uses only the
// first entry.
ELEMENT_HEADER* CompassElements[] = {&CompassFace.header};

// No click areas and no tooltip.
MOUSE_RECT CompassMouse[] = {
    MouseParentRow(0),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER_800 CompassHeader = {
    .header = {.gauge_header_version = GAUGE_HEADER_VERSION_800,
               .gauge_name = "Zo_Compass",
               .elements_list = CompassElements,
               .query_routine = 0,
               .install_routine = 0,
               .initialize_routine = 0,
               .update_routine = 0,
               .generate_routine = 0,
               .draw_routine = 0,
               .kill_routine = 0,
               .reserved1 = 0,
               .size_x_mm = 100,
               .size_y_mm = 0,
               .x_adjust = 0.0f,
               .y_adjust = 0.0f,
               .reserved2 = 0,
               .reserved3 = 0,
               .position_x = 0,
               .position_y = 0,
               .reserved4 = 0,
               .mouse_rect = CompassMouse,
               .gauge_callback = CompassGaugeCallback,
               .user_data = 0,
               .reserved5 = {}},
    .extended = {},  // the host's; word 50 is marked on the first pre-draw
};

// The host's hooks for the start and end of the module: two routines of
// their own, both empty.
void GAUGE_CALL CompassModuleInit(void) {}
void GAUGE_CALL CompassModuleDeinit(void) {}

}  // namespace

GAUGE_MODULE_EXPORTS_WITH_ROUTINES(&CompassHeader.header, GAUGE_MODULE_VERSION_800, CompassModuleInit,
                                   CompassModuleDeinit)
