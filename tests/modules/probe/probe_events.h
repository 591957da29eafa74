// Key events the probe modules send, so a test can see what the module saw.
#pragma once

// The gauge callback sends PROBE_SERVICE_EVENT + service id.
#define PROBE_SERVICE_EVENT 0x11000
// The probe's click routine.
#define PROBE_CLICK_EVENT 0x12000

// The logging probe's routines send PROBE_ROUTINE_EVENT + the routine's word
// number before they forward: the header's query 4, install 5, initialize 6,
// update 7, generate 8, draw 9, kill 10; Linkage's init 2 and deinit 3. The
// value is the routine's argument: generate's phase, 1 for install when its
// resource handle is not 0; else 0.
#define PROBE_ROUTINE_EVENT 0x14000
// What the logging probe's click routine returns.
#define PROBE_CLICK_RESULT 7
