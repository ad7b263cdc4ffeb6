/*
 * Moves every setting between its live variable and an array indexed in Settings order.
 */
#include "base/settings.h"

void CaptureSettings(std::int16_t (&settings)[SettingCount]) {
  for (int i = 0; i < SettingCount; ++i) settings[i] = Settings[i].Value();
}

void ApplySettings(const std::int16_t (&settings)[SettingCount]) {
  for (int i = 0; i < SettingCount; ++i) Settings[i].Set(settings[i]);
}
