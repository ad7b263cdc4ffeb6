#pragma once
// Trying a new video mode: a warning first, then a question in the new mode that counts as no
// after five seconds, so a mode the monitor cannot show reverts by itself.

// rowValue is the options screen's "Video Resolution" value, 2 ... 5 (5 is mode 6).
void ChangeVideoMode(int rowValue);
bool ConfirmNewMode();
bool ConfirmKeepMode();
