// Tokens of the two test-only modules that stand in for other users of
// selpos, shared with the tests that drive them.
#pragma once

// selpos_writer binds selpos on pre-initialize and, while bound, writes this
// token's value (as a whole number) into it on every pre-update: any value
// the fuel switch may find there, not only the selector's 0 and 1.
#define SELPOS_WRITE_TOKEN 2010

// selpos_publisher publishes a storage of its own under the name selpos on
// every pre-update while this token is 1: what the name looks like once the
// fuel switch that published it is gone and another module holds the name.
#define SELPOS_PUBLISH_TOKEN 2011
// What the publisher's storage holds until someone writes into it.
#define SELPOS_PUBLISHER_START 5
