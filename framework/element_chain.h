// Walking a gauge's element chain and switching its lit and normal sets.
#pragma once

#include "gauge_records.h"

// The element `index` next-list steps from the root, or 0 when the chain
// ends first (a 0 list pointer or a 0 first entry) or there is no root.
ELEMENT_HEADER* ElementAt(ELEMENT_HEADER* root, UINT32 index);

// Sets `flags` in the image flags of the element at `index`, if there is one.
void HideElementAt(ELEMENT_HEADER* root, UINT32 index, UINT32 flags = ImageHidden);

// Clears `flags` in the image flags of the element at `index`, if there is one.
void ShowElementAt(ELEMENT_HEADER* root, UINT32 index, UINT32 flags = ImageHidden);

// The chain indexes of a gauge's lit set and its normal set, each rising.
struct LIT_SETS {
    const UINT32* lit_indexes;
    UINT32 lit_count;
    const UINT32* normal_indexes;
    UINT32 normal_count;
};

// Run on every pre-update by a gauge with a lit set: looks up the light
// variable (token 10) and, on exactly 0.0, hides the lit set then shows the
// normal set; on exactly 1.0 the reverse; any other value changes nothing.
void SwitchLitSets(GAUGE_HEADER* header, MODULE_VAR* light_var, const LIT_SETS* sets);
