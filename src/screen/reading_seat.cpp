/*
 * Scopes nest: each one puts back the source it replaced when it ends.
 */
#include "screen/reading_seat.h"

namespace {
SeatSource current = nullptr;
}

int ReadingSeat() { return current ? current() : 0; }

ReadingSeatScope::ReadingSeatScope(SeatSource source) : previous_(current) { current = source; }
ReadingSeatScope::~ReadingSeatScope() { current = previous_; }
