#pragma once
// PC-speaker tones; a Sound of 18 Hz or less does nothing, and neither sounds in a rehearsal.
void Sound(int hz);
void NoSound();
