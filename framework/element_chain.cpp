// The element chain walked by index (element_chain.h), and the lit and
// normal sets shown or hidden by the panel light.
#include "element_chain.h"

#include "host_panel.h"

ELEMENT_HEADER* ElementAt(ELEMENT_HEADER* root, UINT32 index) {
    ELEMENT_HEADER* current = root;
    if (current == 0) return 0;
    // Index 0 skips the loop and gives the root; index 2 follows two links. Only the first entry
    // of each next list is followed, so later siblings are never reached.
    for (UINT32 step = 0; step < index; ++step) {
        ELEMENT_HEADER** next = current->next_element;
        if (next == 0 || next[0] == 0) return 0;
        current = next[0];
    }
    return current;
}

void HideElementAt(ELEMENT_HEADER* root, UINT32 index, UINT32 flags) {
    ELEMENT_HEADER* element = ElementAt(root, index);
    if (element != 0) element->image_flags |= flags;
}

void ShowElementAt(ELEMENT_HEADER* root, UINT32 index, UINT32 flags) {
    ELEMENT_HEADER* element = ElementAt(root, index);
    // Other bits survive: 0x40000001 with the default flag becomes 0x00000001.
    if (element != 0) element->image_flags &= ~flags;
}

static void HideAll(ELEMENT_HEADER* root, const UINT32* indexes, UINT32 count) {
    // Each index is walked afresh from the root, and one past the chain's end is skipped.
    for (UINT32 i = 0; i < count; ++i) HideElementAt(root, indexes[i]);
}

static void ShowAll(ELEMENT_HEADER* root, const UINT32* indexes, UINT32 count) {
    for (UINT32 i = 0; i < count; ++i) ShowElementAt(root, indexes[i]);
}

void SwitchLitSets(GAUGE_HEADER* header, MODULE_VAR* light_var, const LIT_SETS* sets) {
    // The lookup comes first because the tests below read the value the host writes.
    LookupVar(light_var);
    ELEMENT_HEADER* root = header->elements_list[0];
    if (light_var->var_value == 0.0) {
        HideAll(root, sets->lit_indexes, sets->lit_count);
        ShowAll(root, sets->normal_indexes, sets->normal_count);
    } else if (light_var->var_value == 1.0) {
        ShowAll(root, sets->lit_indexes, sets->lit_count);
        // Hiding runs last here, so an index in both sets ends hidden at 1.0 but shown at 0.0.
        HideAll(root, sets->normal_indexes, sets->normal_count);
    }
}
