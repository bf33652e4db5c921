// Scene: one part of the demo's sequence. The sequencer calls Proc once per frame on the
// demo thread; the scene draws the whole frame, and decides from the music position and
// the frame clock when to write transition words and the next scene's number.
//
// Proc arguments: row and order of the music (0 without a song), seconds of playing time
// (0 without a song), the frame clock's ticks, the sequencer's scene index (write the next
// scene's SceneNumber to hand over, kEndOfDemo to end) and its transition word. The result
// is not used.
// No virtual destructor: the sequencer destroys every scene through its concrete type
// (scenes/scene_table.h).
#pragma once

#include <cstdint>

#include "scenes/transition_word.h"

class Scene {
 public:
  virtual int Proc(int /*row*/, int /*order*/, float /*seconds*/, int /*ticks*/,
                   uint8_t* /*sceneIndex*/, int* /*transitionWord*/) {
    return 1;
  }
};

// The scenes in the order they run. kSceneCount is one past the last scene; as a scene
// index it is kEndOfDemo, and as the number of a running scene kNoScene.
enum SceneNumber : uint8_t {
  kLogoRaysScene,
  kSwayingPlaneScene,
  kTitleScene,
  kObjectFlightScene,
  kTunnelScene,
  kFaceBurstScene,
  kMetaballScene,
  kRotozoomScene,
  kSceneCount,
};
constexpr uint8_t kEndOfDemo = kSceneCount;  // written by the last scene: the demo ends
constexpr uint8_t kNoScene = kSceneCount;    // no scene object exists
// The song position from which the last scene writes kEndOfDemo: the demo ends in the frame
// after the first one drawn at or after it.
constexpr int kDemoEndOrder = 28;
constexpr int kDemoEndRow = 62;
