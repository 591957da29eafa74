// The magneto switch, gauge "mag": a face with a lever drawn as one of four
// pictures. The gauge keeps no switch state of its own between updates:
// every update works the position out of the simulator's magneto values,
// so the lever always shows the simulator's state. A click on the right
// half steps one position up, on the left half one down; an accepted step
// plays the switch click and then sends its key event, which the simulator
// answers by changing the values the next update reads back.
#include "click_sound.h"
#include "host_panel.h"
#include "magneto_tables.h"

namespace {

extern GAUGE_HEADER MagnetoHeader;
extern ELEMENT_ICON MagnetoLever;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved.
// ---------------------------------------------------------------------------

// The switch position: overwritten by every update from the simulator (0 to
// 4), stepped by the clicks in between (kept within 0 to 3).
SINT32 MagnetoPosition = 0;

ClickSound MagnetoClick = {
    .available = 0,
    .handle = 0,
    .path = MAGNETO_CLICK_SOUND,
};

// ---------------------------------------------------------------------------
// Icon update routine
// ---------------------------------------------------------------------------

// The records are made afresh on every call and looked up in token order;
// none is bound. Every test is exact: a magneto value other than 0 and 1
// counts as "any other pair", position 3.
FLOAT64 GAUGE_CALL MagnetoPositionValue(ELEMENT_ICON* /*element*/) {
    MODULE_VAR m2 = TokenVar(MagnetoM2Token);
    MODULE_VAR m1 = TokenVar(MagnetoM1Token);
    MODULE_VAR past = TokenVar(MagnetoPastToken);
    LookupVar(&m2);
    LookupVar(&m1);
    LookupVar(&past);
    if (past.var_value != 0.0)
        MagnetoPosition = MagnetoPast;
    else if (m2.var_value == 0.0 && m1.var_value == 0.0)
        MagnetoPosition = MagnetoOff;
    else if (m2.var_value == 1.0 && m1.var_value == 0.0)
        MagnetoPosition = MagnetoM2;
    else if (m2.var_value == 0.0 && m1.var_value == 1.0)
        MagnetoPosition = MagnetoM1;
    else
        MagnetoPosition = MagnetoBoth;
    return MagnetoPosition;
}

// ---------------------------------------------------------------------------
// Mouse routines: one call per click, no repeat. A step past either end is
// cut back with nothing played or sent. The key event goes out whether or
// not the sound played.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL MagnetoStepUp(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    MagnetoPosition = MagnetoPosition + 1;
    if (MagnetoPosition > MagnetoBoth) {
        MagnetoPosition = MagnetoBoth;
        return 0;
    }
    PlayClickSound(&MagnetoClick);
    TriggerKeyEvent(MagnetoUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL MagnetoStepDown(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    MagnetoPosition = MagnetoPosition - 1;
    if (MagnetoPosition < MagnetoOff) {
        MagnetoPosition = MagnetoOff;
        return 0;
    }
    PlayClickSound(&MagnetoClick);
    TriggerKeyEvent(MagnetoDownEvent, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the click sound's load and release.
// ---------------------------------------------------------------------------

void GAUGE_CALL MagnetoGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
    switch (service_id) {
        case ServicePostInstall: ClickSoundPostInstall(&MagnetoClick); break;
        case ServicePreKill: ClickSoundPreKill(&MagnetoClick); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY MagnetoFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* MagnetoFaceNext[] = {&MagnetoLever.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE MagnetoFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = MagnetoFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &MagnetoHeader,
               .previous_element = 0,
               .next_element = MagnetoFaceNext,
               .failure_systems = MagnetoFailures,
               .image_flags = ImageTransparent,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain. No variable of its own: the picture
// follows MagnetoPositionValue, 0 to 3 selecting 0x2000 to 0x2003.
ELEMENT_ICON MagnetoLever = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = MagnetoLeverBitmap,  // picture 0
               .position = {MagnetoLeverX, MagnetoLeverY},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &MagnetoHeader,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = 0,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_word1 = 0,
    .switch_type = 1,
    .host_word2 = 0,
    .scale = 3.0,
    .host_word3 = 0,
    .num_icons = MagnetoLeverPictures,
    .host_words4 = {},
    .update_cb = MagnetoPositionValue,
};

ELEMENT_HEADER* MagnetoElements[] = {&MagnetoFace.header, 0};

// The left button alone: every click gives one call, holding repeats
// nothing.
MOUSE_RECT MagnetoMouse[] = {
    MouseParentRow(MagnetoHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {MAGNETO_BOX_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = MagnetoStepUp,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {MAGNETO_BOX_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick,
     .event_id = 0,
     .mouse_function = MagnetoStepDown,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER MagnetoHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "mag",
    .elements_list = MagnetoElements,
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
    .mouse_rect = MagnetoMouse,
    .gauge_callback = MagnetoGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&MagnetoHeader, 0)
