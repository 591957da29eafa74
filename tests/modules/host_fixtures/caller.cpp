// Test-only modules that use the host's named variables and, on request,
// call a host-table entry that no gauge may call. One face each. Built as
// host_owner (FIXTURE_OWNER) and host_binder (FIXTURE_BINDER); see
// fixture_events.h for what each does and sends.
#include "fixture_events.h"
#include "host_panel.h"

namespace {

// Builds a module with one face and one gauge callback that exercises the host's named variables.
// The owner build registers two variables at pre-initialize, feeds one of them from a token at
// each pre-update and withdraws both at pre-kill. The other build binds "shared" by name, writes
// to it through the bound pointer and can call a host-table entry picked by number. The header is
// declared first because face and header refer to each other.
extern GAUGE_HEADER CallerHeader;

ELEMENT_STATIC_IMAGE CallerFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, 0x1000, {0, 0}, {0, 0}, {0, 0}, &CallerHeader, 0, 0, 0, ImageTransparent, 0, 0}, {0}};

ELEMENT_HEADER* CallerElements[] = {&CallerFace.header, 0};

#if defined(FIXTURE_OWNER)

// Registered by address, so it has to stay in place until the pre-kill service withdraws the name.
// The owner itself never assigns it; a change comes from a module that bound the name.
SINT32 OwnerShared = 0;
FLOAT64 OwnerLevel = 0.0;
MODULE_VAR OwnerLevelVar = {OWNER_LEVEL_TOKEN, 0, 0, 0.0, 0.0};

void GAUGE_CALL CallerCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    if (service == ServicePreInitialize) {
        RegisterVarByName(&OwnerShared, 19, "shared");
        RegisterVarByName(&OwnerLevel, TYPE_FLOAT64, "level");
    }
    if (service == ServicePreUpdate) {
        // The lookup refreshes var_value, so it has to come before the copy; the other way round
        // "level" would lag one update behind the token.
        LookupVar(&OwnerLevelVar);
        OwnerLevel = OwnerLevelVar.var_value;
    }
    if (service == ServicePreKill) {
        UnregisterVarByName("shared");
        UnregisterVarByName("level");
    }
}

#define CALLER_NAME "owner"

#else

MODULE_VAR BinderShared = {0, 0, 0, 0.0, 0.0};
MODULE_VAR BinderWrite = {BINDER_WRITE_TOKEN, 0, 0, 0.0, 0.0};
MODULE_VAR BinderTrap = {BINDER_TRAP_TOKEN, 0, 0, 0.0, 0.0};

void GAUGE_CALL CallerCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    if (service == ServicePreInitialize) InitializeVarByName(&BinderShared, "shared");
    if (service != ServicePreUpdate) return;
    LookupVar(&BinderWrite);
    SINT32* shared = static_cast<SINT32*>(BinderShared.var_ptr);
    // Values are range-checked as doubles first: converting a NaN or a value
    // out of range to an integer is undefined.
    double written = BinderWrite.var_value;
    // The limits are exclusive and lie one beyond the SINT32 range, because the cast truncates
    // toward zero: 2147483647.9 still becomes 2147483647. A NaN fails both comparisons and leaves
    // the variable as it was.
    if (shared != 0 && written > -2147483649.0 && written < 2147483648.0) *shared = static_cast<SINT32>(written);
    TriggerKeyEvent(BINDER_BOUND_EVENT + (shared != 0 ? 1 : 0), 0);
    LookupVar(&BinderTrap);
    double requested = BinderTrap.var_value - BINDER_TRAP_BASE;
    // A token value of 105 gives entry 5, and 105.7 also gives 5. Values below 100 turn negative
    // and, like a NaN, skip the call.
    if (requested >= 0.0 && requested < HOST_PANEL_TABLE_ENTRIES) {
        SINT32 entry = static_cast<SINT32>(requested);
        UNUSED_ENTRY* entries = reinterpret_cast<UNUSED_ENTRY*>(HostPanel());
        entries[entry](0);
        // Reached only if the called entry returns, so the event's absence shows that the call did
        // not come back.
        TriggerKeyEvent(BINDER_CARRIED_ON_EVENT, 0);
    }
}

#define CALLER_NAME "binder"

#endif

GAUGE_HEADER CallerHeader = {GAUGE_HEADER_VERSION_700,
                             CALLER_NAME,
                             CallerElements,
                             GaugeQuery,
                             GaugeInstall,
                             GaugeInitialize,
                             GaugeUpdate,
                             GaugeGenerate,
                             GaugeDraw,
                             GaugeKill,
                             0,
                             38,
                             0,
                             0.0f,
                             0.0f,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             CallerCallback,
                             0,
                             {0}};

}  // namespace

GAUGE_MODULE_EXPORTS(&CallerHeader, 0)
