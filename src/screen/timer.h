#pragma once
// The game clock in milliseconds and the deadline Delay.
#include <cstdint>

void Delay(int ms);            // returns at once while a rehearsal lasts
std::uint32_t Milliseconds();  // the host's clock
void ResetDelayClock();        // forget the due time (a new host, a test)
