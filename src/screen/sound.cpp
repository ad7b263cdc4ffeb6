// Tones are stamped with the game's own time (the deadline clock's) and handed to the host, which
// plays them with their exact lengths. Frequencies of 18 Hz or less are ignored, so a tone
// already sounding goes on.
#include "screen/sound.h"

#include "screen/host/host.h"
#include "screen/rehearsal.h"
#include "screen/timer.h"

void Sound(int hz) {
  if (hz <= 18 || Rehearsing()) return;
  CurrentHost().Tone(ToneMilliseconds(), hz);
}

void NoSound() {
  if (Rehearsing()) return;
  CurrentHost().Tone(ToneMilliseconds(), 0);
}
