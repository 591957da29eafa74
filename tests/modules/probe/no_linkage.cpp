// A test-only module that exports ImportTable but no Linkage.
#include "host_panel.h"

extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
}
