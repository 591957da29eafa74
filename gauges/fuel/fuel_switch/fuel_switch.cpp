// The fuel switch, gauge "switch": a fuel cock whose lever stands open on
// the left (0), closed (1) or open on the right (2), set by clicks alone.
// The module owns the named variable selpos, into which the tank selector
// writes the tank it is set to, and on every pre-update it tells the
// simulator the fuel supply: closed, or open from the left or right tank.
#include "click_sound.h"
#include "fuel_switch_tables.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER FuelSwitchHeader;
extern ELEMENT_ICON FuelLever;

// Fuel supply events, 0x10000 + n, always sent with the value 0.
constexpr UINT32 FuelClosedEvent = 65955;
constexpr UINT32 FuelLeftTankEvent = 65957;
constexpr UINT32 FuelRightTankEvent = 65958;

// What selpos holds: the selector's position.
constexpr SINT32 SelposLeftTank = 0;
constexpr SINT32 SelposRightTank = 1;
// selpos is a signed 32-bit integer.
constexpr VAR_TYPE SelposVarType = TYPE_SINT32;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LeverFlags = ImageTransparent | ImageErase;
// Under switch type 3 a value of k shows picture k.
constexpr UINT32 LeverSwitchType = 3;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved. No life-cycle call
// resets it, so a freshly loaded switch stands open on the left.
// ---------------------------------------------------------------------------

SINT32 FuelSwitchPosition = FuelSwitchOpenLeft;

// The storage published as selpos. Only the tank selector writes it, through
// the address the host gives it for the name; it keeps its value while the
// name is withdrawn.
SINT32 Selpos = SelposLeftTank;

ClickSound FuelSwitchSound = {
    .available = 0,
    .handle = 0,
    .path = "SOUND\\Kesk_Ravik_sw2.wav",
};

// ---------------------------------------------------------------------------
// Update routine: the lever picture follows the position.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL FuelSwitchValue(ELEMENT_ICON* /*element*/) { return static_cast<FLOAT64>(FuelSwitchPosition); }

// ---------------------------------------------------------------------------
// Mouse routines: one step per click. The click sounds only when the lever
// leaves the closed position; the moves into it are silent. The new supply
// state goes out with the next pre-update, not from here.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL FuelSwitchStepUp(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    FuelSwitchPosition = FuelSwitchPosition + 1;
    if (FuelSwitchPosition > FuelSwitchOpenRight) {
        FuelSwitchPosition = FuelSwitchOpenRight;
        return 0;
    }
    if (FuelSwitchPosition == FuelSwitchOpenRight) PlayClickSound(&FuelSwitchSound);
    return 0;
}

SINT32 GAUGE_CALL FuelSwitchStepDown(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    FuelSwitchPosition = FuelSwitchPosition - 1;
    if (FuelSwitchPosition < FuelSwitchOpenLeft) {
        FuelSwitchPosition = FuelSwitchOpenLeft;
        return 0;
    }
    if (FuelSwitchPosition == FuelSwitchOpenLeft) PlayClickSound(&FuelSwitchSound);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback
// ---------------------------------------------------------------------------

// Sent on every pre-update, changed or not: closed whatever selpos holds;
// open, the tank selpos names; open with selpos naming no tank, nothing.
void SendFuelSupply(void) {
    if (FuelSwitchPosition == FuelSwitchClosed) {
        TriggerKeyEvent(FuelClosedEvent, 0);
        return;
    }
    if (Selpos == SelposLeftTank)
        TriggerKeyEvent(FuelLeftTankEvent, 0);
    else if (Selpos == SelposRightTank)
        TriggerKeyEvent(FuelRightTankEvent, 0);
}

void GAUGE_CALL FuelSwitchGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
    switch (service_id) {
        case ServicePostInstall: ClickSoundPostInstall(&FuelSwitchSound); break;
        case ServicePreInitialize: RegisterVarByName(&Selpos, SelposVarType, "selpos"); break;
        case ServicePreUpdate: SendFuelSupply(); break;
        case ServicePreKill:
            UnregisterVarByName("selpos");
            ClickSoundPreKill(&FuelSwitchSound);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY FuelSwitchFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* FuelLeverNext[] = {&FuelLever.header, 0};

// The chain: the face, then the lever.

// Index 0.
ELEMENT_STATIC_IMAGE FuelSwitchFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = FuelSwitchFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &FuelSwitchHeader,
               .previous_element = 0,
               .next_element = FuelLeverNext,
               .failure_systems = FuelSwitchFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain: no variable of its own, the picture follows
// FuelSwitchValue.
ELEMENT_ICON FuelLever = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = FuelLeverBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &FuelSwitchHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = 0,
               .image_flags = LeverFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_word1 = 0,
    .switch_type = LeverSwitchType,
    .host_word2 = 0,
    .scale = 0.0,
    .host_word3 = 0,
    .num_icons = FuelLeverPictureCount,
    .host_words4 = {},
    .update_cb = FuelSwitchValue,
};

ELEMENT_HEADER* FuelSwitchElements[] = {&FuelSwitchFace.header, 0};

// One call per click, no repeat while held.
MOUSE_RECT FuelSwitchMouse[] = {
    MouseParentRow(0),
    {.rect_type = MouseRectChild,
     .relative_box = {FUEL_SWITCH_BOX_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = FuelSwitchStepUp,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {FUEL_SWITCH_BOX_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = FuelSwitchStepDown,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER FuelSwitchHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "switch",
    .elements_list = FuelSwitchElements,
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
    .mouse_rect = FuelSwitchMouse,
    .gauge_callback = FuelSwitchGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&FuelSwitchHeader, 0)
