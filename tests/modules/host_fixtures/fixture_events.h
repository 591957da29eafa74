// Key events and tokens of the panel host's fixture modules, shared with the
// host tests so that a test sees what a module saw.
#pragma once

// host_dials: the gauge callback sends DIALS_SERVICE_EVENT + service id; the
// mouse rows send DIALS_ROW_EVENT + row letter (A 1, B 2, C 3, D 4).
#define DIALS_SERVICE_EVENT 0x11000
#define DIALS_ROW_EVENT 0x12000

// host_dials element tokens, by chain index: element i reads token 1000 + i.
#define DIALS_TOKEN(index) (1000 + (index))

// host_owner publishes "shared" (signed 32-bit, type code 19) and "level"
// (64-bit float, type code 6) on pre-initialize and withdraws them on
// pre-kill; on every pre-update "level" takes the value of OWNER_LEVEL_TOKEN.
#define OWNER_LEVEL_TOKEN 2001
// host_binder binds "shared" on pre-initialize; on every pre-update it writes
// the value of BINDER_WRITE_TOKEN into it (when bound) and sends
// BINDER_BOUND_EVENT + 1 when bound, + 0 when not. When BINDER_TRAP_TOKEN
// holds BINDER_TRAP_BASE + an entry number it calls that host-table entry
// with one argument and then sends BINDER_CARRIED_ON_EVENT.
#define BINDER_WRITE_TOKEN 2002
#define BINDER_TRAP_TOKEN 2003
#define BINDER_TRAP_BASE 100
#define BINDER_BOUND_EVENT 0x13000
#define BINDER_CARRIED_ON_EVENT 0x13100
