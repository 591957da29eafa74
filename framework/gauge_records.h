// The records a gauge module shares with the panel host: the two exported
// records, the gauge header, the element records, their tables and the mouse
// rows, with the constants that fill them.
//
// On the 32-bit Windows target every field is one 32-bit word (64-bit floats
// two words) and records are packed to 4-byte boundaries, because the host
// reads them word by word at fixed offsets. The native build keeps the same
// field order with the native pointer width and natural alignment.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Every routine exchanged with the host uses the host's calling convention:
// stdcall on x86-32, the platform default elsewhere.
#if defined(__i386__) || defined(_M_IX86)
#define GAUGE_CALL __stdcall
#define GAUGE_RECORDS_32BIT 1
#else
#define GAUGE_CALL
#define GAUGE_RECORDS_32BIT 0
#endif

#if GAUGE_RECORDS_32BIT
#pragma pack(push, 4)
#endif

typedef int32_t SINT32;
typedef uint32_t UINT32;
typedef double FLOAT64;
typedef float FLOAT32;

// ---------------------------------------------------------------------------
// Module entry
// ---------------------------------------------------------------------------

// Identifier of the ImportTable entry that receives the host table.
#define IMPORT_ID_PANELS 0x0F
// Identifier every module puts first in its Linkage record.
#define GAUGE_MODULE_ID 0x13
// Module version of the two modules with an 800-version header.
#define GAUGE_MODULE_VERSION_800 0x800

#define GAUGE_HEADER_VERSION_700 700
#define GAUGE_HEADER_VERSION_800 800

struct GAUGESIMPORT_ENTRY {
    UINT32 fnID;  // identifier; 0 ends the list
    void* fnptr;  // written by the host before any call into the module
};

// The module's ImportTable: the host-table entry and the end entry.
struct GAUGESIMPORT {
    GAUGESIMPORT_ENTRY entries[2];
};

typedef void(GAUGE_CALL* MODULE_ROUTINE)(void);

struct GAUGE_HEADER;

struct GAUGESLINKAGE {
    UINT32 ModuleID;               // GAUGE_MODULE_ID
    MODULE_ROUTINE ModuleInit;     // empty in every module
    MODULE_ROUTINE ModuleDeinit;   // empty in every module
    UINT32 ModuleFlags;            // 0
    UINT32 ModuleStatus;           // 0
    UINT32 ModuleVersion;          // 0, or GAUGE_MODULE_VERSION_800
    GAUGE_HEADER* gauge_table[2];  // the one gauge header, then 0
};

// ---------------------------------------------------------------------------
// Gauge header
// ---------------------------------------------------------------------------

typedef UINT32 GENERATE_PHASE;

typedef void(GAUGE_CALL* QUERY_ROUTINE)(void);
typedef void(GAUGE_CALL* INSTALL_ROUTINE)(void* resource_handle);
typedef void(GAUGE_CALL* INITIALIZE_ROUTINE)(void);
typedef void(GAUGE_CALL* UPDATE_ROUTINE)(void);
typedef void(GAUGE_CALL* GENERATE_ROUTINE)(GENERATE_PHASE phase);
typedef void(GAUGE_CALL* DRAW_ROUTINE)(void);
typedef void(GAUGE_CALL* KILL_ROUTINE)(void);
typedef void(GAUGE_CALL* GAUGE_CALLBACK)(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra);

struct ELEMENT_HEADER;
struct ELEMENT_NEEDLE;
struct ELEMENT_ICON;
struct ELEMENT_SLIDER;
struct MOUSE_RECT;

// The 700-version header, thirty words.
struct GAUGE_HEADER {
    UINT32 gauge_header_version;            //  1 700 or 800
    const char* gauge_name;                 //  2 zero-terminated ASCII
    ELEMENT_HEADER** elements_list;         //  3 first entry is the root element
    QUERY_ROUTINE query_routine;            //  4
    INSTALL_ROUTINE install_routine;        //  5
    INITIALIZE_ROUTINE initialize_routine;  // 6
    UPDATE_ROUTINE update_routine;          //  7
    GENERATE_ROUTINE generate_routine;      //  8
    DRAW_ROUTINE draw_routine;              //  9
    KILL_ROUTINE kill_routine;              // 10
    UINT32 reserved1;                       // 11
    UINT32 size_x_mm;                       // 12 default width
    UINT32 size_y_mm;                       // 13 default height
    FLOAT32 x_adjust;                       // 14
    FLOAT32 y_adjust;                       // 15
    UINT32 reserved2;                       // 16
    UINT32 reserved3;                       // 17
    SINT32 position_x;                      // 18
    SINT32 position_y;                      // 19
    UINT32 reserved4;                       // 20
    MOUSE_RECT* mouse_rect;                 // 21
    GAUGE_CALLBACK gauge_callback;          // 22
    UINT32 user_data;                       // 23
    UINT32 reserved5[7];                    // 24 to 30
};

// Words the 800-version header adds after the thirty of the 700 version.
#define GAUGE_HEADER_800_EXTRA_WORDS 20

// The 800-version header, fifty words.
struct GAUGE_HEADER_800 {
    GAUGE_HEADER header;                            //  1 to 30
    UINT32 extended[GAUGE_HEADER_800_EXTRA_WORDS];  // 31 to 50, the host's
};

// Word 50 of an 800-version header, counted from 1.
#define GAUGE_HEADER_800_LAST_WORD(h) ((h)->extended[GAUGE_HEADER_800_EXTRA_WORDS - 1])

// Gauge-callback services.
#define ServicePostInstall 3
#define ServicePreInitialize 4
#define ServicePreUpdate 6
#define ServicePreDraw 10
#define ServicePreKill 12

// ---------------------------------------------------------------------------
// Element records
// ---------------------------------------------------------------------------

struct PIXPOINT {
    SINT32 x;
    SINT32 y;
};

// The binding of a simulator value.
struct MODULE_VAR {
    SINT32 id;          // token number; 0 = none
    void* var_ptr;      // address of a published variable, from InitializeVarByName
    UINT32 var_type;    // the host's
    FLOAT64 var_value;  // current value, written by the host
    FLOAT64 var_old;    // the host's
};

struct NONLINEARITY_POINT {
    PIXPOINT pt;  // background pixel the needle points at for this value
    FLOAT64 value;
    SINT32 degrees;  // 0 in every table
    UINT32 reserved;
};

struct FAILURE_ENTRY {
    UINT32 key;  // 0 ends the table
    UINT32 action;
};

// Element kinds.
#define ELEMENT_TYPE_STATIC_IMAGE 0
#define ELEMENT_TYPE_NEEDLE 1
#define ELEMENT_TYPE_SLIDER 3
#define ELEMENT_TYPE_ICON 4

// Image flags.
#define ImageTransparent 0x00000001u
#define ImageErase 0x00000002u
#define ImageBright 0x00000004u
#define ImageHostOption 0x00000080u  // the compass's drawing option, bit 7
#define ImageHidden 0x40000000u

// The first fifteen words of every element.
struct ELEMENT_HEADER {
    UINT32 element_type;               //  1
    UINT32 resource_id;                //  2 bitmap resource number
    PIXPOINT position;                 //  3, 4 on the background; a needle's pivot
    PIXPOINT previous_position;        //  5, 6 the host's
    PIXPOINT ofs;                      //  7, 8 a needle's pivot inside its bitmap
    GAUGE_HEADER* gauge_header;        //  9
    ELEMENT_HEADER* previous_element;  // 10 the host's
    ELEMENT_HEADER** next_element;     // 11 list ended by 0, or 0
    FAILURE_ENTRY* failure_systems;    // 12 or 0
    UINT32 image_flags;                // 13
    UINT32 aux_image_flags;            // 14
    UINT32 reserved;                   // 15
};

typedef FLOAT64(GAUGE_CALL* PNEEDLE_UPDATE_CALLBACK)(ELEMENT_NEEDLE* element);
typedef FLOAT64(GAUGE_CALL* ICON_UPDATE_CALLBACK)(ELEMENT_ICON* element);
typedef FLOAT64(GAUGE_CALL* SLIDER_UPDATE_CALLBACK)(ELEMENT_SLIDER* element);

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;  //  1 to 15
    UINT32 host_words[9];   // 16 to 24, the host's
};

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;                   //  1 to 15
    MODULE_VAR source_var;                   // 16 to 22
    UINT32 host_words1[6];                   // 23 to 28
    NONLINEARITY_POINT* nonlinearity_table;  // 29
    UINT32 nonlinearity_table_size;          // 30 row count
    UINT32 host_words2[26];                  // 31 to 56
    PNEEDLE_UPDATE_CALLBACK update_cb;       // 57
    UINT32 host_words3[2];                   // 58, 59
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header;           //  1 to 15
    MODULE_VAR source_var;           // 16 to 22
    UINT32 host_word1;               // 23
    UINT32 switch_type;              // 24
    UINT32 host_word2;               // 25
    FLOAT64 scale;                   // 26, 27
    UINT32 host_word3;               // 28
    UINT32 num_icons;                // 29 picture count
    UINT32 host_words4[4];           // 30 to 33
    ICON_UPDATE_CALLBACK update_cb;  // 34
};

struct ELEMENT_SLIDER {
    ELEMENT_HEADER header;            //  1 to 15
    MODULE_VAR source_var_x;          // 16 to 22
    SLIDER_UPDATE_CALLBACK update_x;  // 23
    FLOAT64 scale_x;                  // 24, 25
    UINT32 host_word1;                // 26
    MODULE_VAR source_var_y;          // 27 to 33
    SLIDER_UPDATE_CALLBACK update_y;  // 34
    FLOAT64 scale_y;                  // 35, 36
    UINT32 host_words2[12];           // 37 to 48
};

// ---------------------------------------------------------------------------
// Mouse rows
// ---------------------------------------------------------------------------

#define MouseRectEnd 0
#define MouseRectParent 1
#define MouseRectChild 2
#define MouseRectEndParent 3

#define CursorNone (-1)
#define CursorUpArrow 1
#define CursorDownArrow 2
#define CursorHand 5

#define MouseLeftClick 0x20000000u
#define MouseRepeatWhileHeld 0x00200000u

typedef SINT32(GAUGE_CALL* MOUSE_FUNCTION)(PIXPOINT* point, UINT32 mouse_flags);

struct MOUSE_BOX {
    SINT32 x;
    SINT32 y;
    SINT32 width;
    SINT32 height;
};

struct MOUSE_RECT {
    UINT32 rect_type;               //  1 MouseRect...
    MOUSE_BOX relative_box;         //  2 to 5 columns x .. x+width-1, rows y .. y+height-1
    SINT32 cursor;                  //  6 Cursor...
    UINT32 help_id;                 //  7 tooltip text number, or 0
    UINT32 mouse_flags;             //  8
    UINT32 event_id;                //  9 0 in every row
    MOUSE_FUNCTION mouse_function;  // 10 or 0
    UINT32 api_data;                // 11 0 in every row
};

// Named-variable type code passed to RegisterVarByName.
typedef UINT32 VAR_TYPE;
#define TYPE_FLOAT64 6
#define TYPE_SINT32 19

// Token of the panel-light value every lit-set gauge reads, and the host
// draws its night picture by.
#define LIGHT_TOKEN 10

#if GAUGE_RECORDS_32BIT
#pragma pack(pop)
#endif

// ---------------------------------------------------------------------------
// Layout checks: the host reads these records word by word.
// ---------------------------------------------------------------------------

#define GAUGE_WORDS(record) (sizeof(record) / 4)
#define GAUGE_WORD_OF(record, field) (offsetof(record, field) / 4 + 1)

#if GAUGE_RECORDS_32BIT
static_assert(sizeof(GAUGESIMPORT) == 16, "ImportTable is two entries of two words");
static_assert(sizeof(GAUGESLINKAGE) == 32, "Linkage is eight words");
static_assert(offsetof(GAUGESLINKAGE, ModuleVersion) == 20, "Linkage version word");
static_assert(offsetof(GAUGESLINKAGE, gauge_table) == 24, "Linkage gauge table");

static_assert(GAUGE_WORDS(GAUGE_HEADER) == 30, "700 header is thirty words");
static_assert(GAUGE_WORDS(GAUGE_HEADER_800) == 50, "800 header is fifty words");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, gauge_name) == 2, "header name");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, elements_list) == 3, "header element list");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, query_routine) == 4, "header query");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, install_routine) == 5, "header install");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, initialize_routine) == 6, "header initialize");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, update_routine) == 7, "header update");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, generate_routine) == 8, "header generate");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, draw_routine) == 9, "header draw");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, kill_routine) == 10, "header kill");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, size_x_mm) == 12, "header width");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, size_y_mm) == 13, "header height");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, x_adjust) == 14, "header x adjust");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, position_x) == 18, "header position");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, mouse_rect) == 21, "header mouse table");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, gauge_callback) == 22, "header callback");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER, user_data) == 23, "header user data");
static_assert(GAUGE_WORD_OF(GAUGE_HEADER_800, extended) == 31, "800 header extension");

static_assert(GAUGE_WORDS(MODULE_VAR) == 7, "MODULE_VAR is seven words");
static_assert(GAUGE_WORD_OF(MODULE_VAR, var_ptr) == 2, "MODULE_VAR pointer");
static_assert(GAUGE_WORD_OF(MODULE_VAR, var_value) == 4, "MODULE_VAR value");
static_assert(GAUGE_WORD_OF(MODULE_VAR, var_old) == 6, "MODULE_VAR previous value");

static_assert(GAUGE_WORDS(NONLINEARITY_POINT) == 6, "table row is six words");
static_assert(GAUGE_WORD_OF(NONLINEARITY_POINT, value) == 3, "row value");
static_assert(GAUGE_WORD_OF(NONLINEARITY_POINT, degrees) == 5, "row degrees");
static_assert(GAUGE_WORDS(FAILURE_ENTRY) == 2, "failure entry is two words");

static_assert(GAUGE_WORDS(ELEMENT_HEADER) == 15, "element header is fifteen words");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, resource_id) == 2, "element bitmap id");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, position) == 3, "element position");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, previous_position) == 5, "element previous position");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, ofs) == 7, "element offset");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, gauge_header) == 9, "element gauge header");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, previous_element) == 10, "element previous");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, next_element) == 11, "element next list");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, failure_systems) == 12, "element failure table");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, image_flags) == 13, "element image flags");
static_assert(GAUGE_WORD_OF(ELEMENT_HEADER, aux_image_flags) == 14, "element second flags");

static_assert(GAUGE_WORDS(ELEMENT_STATIC_IMAGE) == 24, "static image is 24 words");

static_assert(GAUGE_WORDS(ELEMENT_NEEDLE) == 59, "needle is 59 words");
static_assert(GAUGE_WORD_OF(ELEMENT_NEEDLE, source_var) == 16, "needle variable");
static_assert(GAUGE_WORD_OF(ELEMENT_NEEDLE, nonlinearity_table) == 29, "needle table");
static_assert(GAUGE_WORD_OF(ELEMENT_NEEDLE, nonlinearity_table_size) == 30, "needle row count");
static_assert(GAUGE_WORD_OF(ELEMENT_NEEDLE, update_cb) == 57, "needle update routine");

static_assert(GAUGE_WORDS(ELEMENT_ICON) == 34, "icon is 34 words");
static_assert(GAUGE_WORD_OF(ELEMENT_ICON, source_var) == 16, "icon variable");
static_assert(GAUGE_WORD_OF(ELEMENT_ICON, switch_type) == 24, "icon switch type");
static_assert(GAUGE_WORD_OF(ELEMENT_ICON, scale) == 26, "icon scale");
static_assert(GAUGE_WORD_OF(ELEMENT_ICON, num_icons) == 29, "icon picture count");
static_assert(GAUGE_WORD_OF(ELEMENT_ICON, update_cb) == 34, "icon update routine");

static_assert(GAUGE_WORDS(ELEMENT_SLIDER) == 48, "slider is 48 words");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, source_var_x) == 16, "slider x variable");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, update_x) == 23, "slider x callback");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, scale_x) == 24, "slider x scale");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, source_var_y) == 27, "slider y variable");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, update_y) == 34, "slider y callback");
static_assert(GAUGE_WORD_OF(ELEMENT_SLIDER, scale_y) == 35, "slider y scale");

static_assert(GAUGE_WORDS(MOUSE_RECT) == 11, "mouse row is eleven words");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, relative_box) == 2, "mouse box");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, cursor) == 6, "mouse cursor");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, help_id) == 7, "mouse help id");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, mouse_flags) == 8, "mouse flags");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, mouse_function) == 10, "mouse routine");
static_assert(GAUGE_WORD_OF(MOUSE_RECT, api_data) == 11, "mouse extra data");
#endif

// Both builds: the element kinds all begin with the common header, so the host
// and the chain routines may treat any element as an ELEMENT_HEADER.
static_assert(offsetof(ELEMENT_NEEDLE, header) == 0, "needle begins with its header");
static_assert(offsetof(ELEMENT_ICON, header) == 0, "icon begins with its header");
static_assert(offsetof(ELEMENT_SLIDER, header) == 0, "slider begins with its header");
static_assert(offsetof(ELEMENT_STATIC_IMAGE, header) == 0, "image begins with its header");
static_assert(offsetof(GAUGE_HEADER_800, header) == 0, "800 header begins with the 700 words");
