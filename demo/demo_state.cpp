// ResetDemoState: the process-wide demo state, all in one place.
#include "demo/demo_state.h"

#include "framework/frame_clock.h"
#include "scenes/metaball_scene.h"
#include "raster/random.h"

void ResetDemoState() {
  SetDemoRandState(1);
  FrameClock::Reset();
  MetaballScene::ResetTextOverlay();
}
