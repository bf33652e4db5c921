// The demo as the web page drives it: exported C functions over one Sequencer (the scene
// sequencer and the transitions), run as the capture tool runs it.
//
// The page owns time and sound. For every step it passes the step's number (the virtual
// clock reads FrameMilliseconds(step, 60), as in a capture at 60 frames a second) and the
// song position to draw at (order, row, milliseconds): the audible position when playing,
// the offline song's position in test mode. The surface is plain memory; Present converts
// the newest frame to RGBA bytes in a buffer of its own, which the page wraps in an
// ImageData on the wasm heap and draws with putImageData.
//
// The page makes a fresh module instance for every run, so all process-wide state starts
// as at program start (StartSequence resets what the demo keeps of it as well).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>

#include "demo/lockstep.h"
#include "demo/sequencer.h"
#include "engine3d/math3d.h"
#include "framework/frame_clock.h"
#include "framework/frame_format.h"

namespace {

constexpr int kStepsPerSecond = 60;

// The position the page hands in before each step.
class PagePosition final : public MusicPosition {
 public:
  int Row() override { return row; }
  int Order() override { return order; }
  int TimeMs() override { return timeMs; }
  bool HasSong() override { return true; }

  int row = 0, order = 0, timeMs = 0;
};

const char* gMessage = nullptr;  // the text of the demo's last message box, or null
int KeepMessage(void*, const char* text) {
  gMessage = text;
  return 1;
}

uint32_t gVirtualMs = 0;
std::unique_ptr<Sequencer> gSequencer;  // on the heap: it holds a whole frame copy
bool gRunning = false;
PagePosition gPosition;
uint32_t gRgba[kFramePixels];  // the presented frame, bytes R, G, B, 255 per pixel

// 0x00RRGGBB to the bytes R, G, B, 255 of a little-endian word.
inline uint32_t ToRgba(uint32_t p) {
  return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

}  // namespace

extern "C" {

// Builds the tables and starts the demo. Returns 1.
EMSCRIPTEN_KEEPALIVE int TessarinStart() {
  BuildTrigTables();
  FrameClock::SetMillisecondSource([] { return gVirtualMs; });  // StartSequence resets it
  gSequencer.reset(new Sequencer);
  gSequencer->position = &gPosition;
  gSequencer->showMessage = KeepMessage;
  gSequencer->surface.Open(nullptr);  // no presenters: plain memory
  gSequencer->StartSequence();
  gRunning = true;
  return 1;
}

// Runs step `step` at the given song position. Returns 1 while the demo goes on, 0 once
// it has ended (the last scene finished, or a scene could not be made: see TessarinMessage).
EMSCRIPTEN_KEEPALIVE int TessarinStep(int step, int order, int row, int timeMs) {
  if (!gSequencer || !gRunning) return 0;
  gVirtualMs = FrameMilliseconds(step, kStepsPerSecond);
  gPosition.order = order;
  gPosition.row = row;
  gPosition.timeMs = timeMs;
  gRunning = gSequencer->DrawFrame() != 0;
  return gRunning ? 1 : 0;
}

// The scene whose object exists (kNoScene before the first and after the last).
EMSCRIPTEN_KEEPALIVE int TessarinScene() { return gSequencer ? gSequencer->currentIndex : kNoScene; }

// Converts the newest frame and returns the address of its 320 x 240 RGBA bytes.
EMSCRIPTEN_KEEPALIVE uint32_t* TessarinPresent() {
  if (gSequencer) {
    const uint32_t* frame = gSequencer->surface.Pixels();
    for (int i = 0; i < kFramePixels; ++i) gRgba[i] = ToRgba(frame[i]);
  }
  return gRgba;
}

// Sample frames of step `step`'s audio span at `rate` (the offline song is rendered in
// these spans, as the capture tool renders it).
EMSCRIPTEN_KEEPALIVE int TessarinStepSamples(int step, int rate) {
  return FrameSampleCount(step, rate, kStepsPerSecond);
}

// The demo's message ("Scene Proc Error."), or null.
EMSCRIPTEN_KEEPALIVE const char* TessarinMessage() { return gMessage; }

// Destroys the running scene.
EMSCRIPTEN_KEEPALIVE void TessarinFinish() {
  if (gSequencer) gSequencer->EndSequence();
  gSequencer.reset();
  gRunning = false;
}

}  // extern "C"
