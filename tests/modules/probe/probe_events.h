// Key events the probe modules send, so a test can see what the module saw.
#pragma once

// The gauge callback sends PROBE_SERVICE_EVENT + service id.
#define PROBE_SERVICE_EVENT 0x11000
// The probe's click routine.
#define PROBE_CLICK_EVENT 0x12000
