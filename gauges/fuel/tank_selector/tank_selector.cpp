// The tank selector, gauge "selector": a handle on the left tank (0) or the
// right tank (1), set by clicks alone, each move with the switch click. It
// sends no key event itself: on every pre-update it writes its position into
// selpos, the named variable the fuel switch owns and turns into the
// simulator's fuel supply event.
#include "click_sound.h"
#include "host_panel.h"
#include "tank_selector_tables.h"

namespace {

extern GAUGE_HEADER SelectorHeader;
extern ELEMENT_ICON SelectorHandle;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 HandleFlags = ImageTransparent | ImageErase;
// Under switch type 3 a value of k shows picture k.
constexpr UINT32 HandleSwitchType = 3;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved. No life-cycle call
// resets the position.
// ---------------------------------------------------------------------------

SINT32 SelectorPosition = SelectorLeftTank;

// Bound by name to selpos on every pre-initialize: its pointer is then the
// address of the fuel switch's storage, a signed 32-bit integer, or 0.
MODULE_VAR SelposBinding = TokenVar(0);

ClickSound SelectorSound = {
    .available = 0,
    .handle = 0,
    .path = "SOUND\\Kesk_Ravik_sw2.wav",
};

// ---------------------------------------------------------------------------
// Update routine: the handle picture follows the position.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL SelectorValue(ELEMENT_ICON* /*element*/) { return static_cast<FLOAT64>(SelectorPosition); }

// ---------------------------------------------------------------------------
// Mouse routines: every real move clicks, a click against an end does not.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL SelectorStepUp(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    SelectorPosition = SelectorPosition + 1;
    if (SelectorPosition > SelectorRightTank) {
        SelectorPosition = SelectorRightTank;
        return 0;
    }
    PlayClickSound(&SelectorSound);
    return 0;
}

SINT32 GAUGE_CALL SelectorStepDown(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    SelectorPosition = SelectorPosition - 1;
    if (SelectorPosition < SelectorLeftTank) {
        SelectorPosition = SelectorLeftTank;
        return 0;
    }
    PlayClickSound(&SelectorSound);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback
// ---------------------------------------------------------------------------

// The bound address lies in the fuel switch's module and is good only while
// the switch still publishes it: once the switch has withdrawn selpos (its
// pre-kill) or its module is gone, the address may point at nothing or at
// someone else's data. So before each write the name is looked up again,
// and the write goes ahead only while it still stands for the bound address;
// otherwise the binding is dropped, and the selector writes nothing until a
// later pre-initialize finds the name again.
void WriteSelpos(void) {
    if (SelposBinding.var_ptr == 0) return;
    MODULE_VAR published = TokenVar(0);
    InitializeVarByName(&published, "selpos");
    if (published.var_ptr != SelposBinding.var_ptr) {
        SelposBinding.var_ptr = 0;
        return;
    }
    *static_cast<SINT32*>(SelposBinding.var_ptr) = SelectorPosition;
}

void GAUGE_CALL SelectorGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
    switch (service_id) {
        case ServicePostInstall: ClickSoundPostInstall(&SelectorSound); break;
        case ServicePreInitialize:
            // Without the fuel switch's selpos the pointer stays 0.
            InitializeVarByName(&SelposBinding, "selpos");
            break;
        case ServicePreUpdate: WriteSelpos(); break;
        case ServicePreKill:
            // The binding is left as it is; the next pre-initialize binds afresh.
            ClickSoundPreKill(&SelectorSound);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY SelectorFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* SelectorHandleNext[] = {&SelectorHandle.header, 0};

// The chain: the face, then the handle.

// Index 0.
ELEMENT_STATIC_IMAGE SelectorFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = SelectorFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &SelectorHeader,
               .previous_element = 0,
               .next_element = SelectorHandleNext,
               .failure_systems = SelectorFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain: no variable of its own, the picture follows
// SelectorValue.
ELEMENT_ICON SelectorHandle = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = SelectorHandleBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &SelectorHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = 0,
               .image_flags = HandleFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_word1 = 0,
    .switch_type = HandleSwitchType,
    .host_word2 = 0,
    .scale = 0.0,
    .host_word3 = 0,
    .num_icons = SelectorHandlePictureCount,
    .host_words4 = {},
    .update_cb = SelectorValue,
};

ELEMENT_HEADER* SelectorElements[] = {&SelectorFace.header, 0};

// One call per click, no repeat while held.
MOUSE_RECT SelectorMouse[] = {
    MouseParentRow(SelectorHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {SELECTOR_BOX_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = SelectorStepUp,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {SELECTOR_BOX_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = SelectorStepDown,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER SelectorHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "selector",
    .elements_list = SelectorElements,
    GAUGE_FORWARDING_ROUTINES,
    .reserved1 = 0,
    .size_x_mm = 38,
    .size_y_mm = 0,
    .x_adjust = 0.0f,
    .y_adjust = 0.0f,
    .reserved2 = 0,
    .reserved3 = 0,
    .position_x = 0,
    .position_y = 0,
    .reserved4 = 0,
    .mouse_rect = SelectorMouse,
    .gauge_callback = SelectorGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&SelectorHeader, 0)
