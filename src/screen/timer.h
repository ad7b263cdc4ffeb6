#pragma once
// The game clock in milliseconds and the deadline Delay.
#include <cstdint>

void Delay(int ms);            // returns at once while a rehearsal lasts
std::uint32_t Milliseconds();  // the host's clock
// The game's own time, which tone changes are stamped with: the due time of the last Delay while
// the program keeps up with it (however late the sleep woke), otherwise the host's clock.
std::uint32_t ToneMilliseconds();
void ResetDelayClock();  // forget the due time (a new host, a test)
