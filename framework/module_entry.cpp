// What every module shares at its entry: the seven life-cycle forwarders,
// which hand the gauge's root element to the host's element-list operations,
// and the empty module init and deinit routine.
#include "host_panel.h"

// The module's one gauge header, reached as the host reaches it.
static ELEMENT_HEADER* RootElement() { return Linkage.gauge_table[0]->elements_list[0]; }

void GAUGE_CALL GaugeQuery(void) { HostPanel()->element_list_query(RootElement()); }

void GAUGE_CALL GaugeInstall(void* resource_handle) {
    HostPanel()->element_list_install(RootElement(), resource_handle);
}

void GAUGE_CALL GaugeInitialize(void) { HostPanel()->element_list_initialize(RootElement()); }

void GAUGE_CALL GaugeUpdate(void) { HostPanel()->element_list_update(RootElement()); }

void GAUGE_CALL GaugeGenerate(GENERATE_PHASE phase) { HostPanel()->element_list_generate(RootElement(), phase); }

void GAUGE_CALL GaugeDraw(void) { HostPanel()->element_list_plot(RootElement()); }

void GAUGE_CALL GaugeKill(void) { HostPanel()->element_list_kill(RootElement()); }

void GAUGE_CALL ModuleNothing(void) {}
