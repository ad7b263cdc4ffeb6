#pragma once
// PC-speaker tones; a Sound of 18 Hz or less does nothing.
void Sound(int hz);
void NoSound();
