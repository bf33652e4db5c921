// SyncSheet lines.
#include "tools/capture/sync_sheet.h"

#include "scenes/scene.h"

// Formats each event as a fixed-width line stamped with the frame, ticks and position last set,
// and appends it to the text, so those must be set before the event is reported.
void SyncSheet::Line(const char* event) {
  char line[96];
  std::snprintf(line, sizeof line, "%7d %6d  %-9s  %s\n", frame_, ticks_,
                FormatMusicPos(pos_).c_str(), event);
  text_ += line;
}

void SyncSheet::SceneSwitch(int number) {
  char event[32];
  std::snprintf(event, sizeof event, number >= kEndOfDemo ? "scene %d (end)" : "scene %d", number);
  Line(event);
}

void SyncSheet::WordChange(int from, int to) {
  char event[48];
  std::snprintf(event, sizeof event, "word 0x%04X -> 0x%04X", static_cast<unsigned>(from),
                static_cast<unsigned>(to));
  Line(event);
}
