// Sequencer: the scene sequencer and the transitions, the part of the frame loop that needs
// neither window nor toolkit nor sound device. The demo's application object runs one on the
// demo thread; headless runs (tests, the capture tool, the benchmarks) run one by itself.
//
// StartSequence resets the process-wide demo state (demo/demo_state.h) and the sequencer
// (scene 0 is created in the first frame, no transition, an empty previousFrame). DrawFrame draws one frame: the frame clock's ticks, BeginFrame, the scene
// step (the running scene's Proc, then the switch if it wrote a new number), the transition
// step, EndFrame. It returns 0 when the run is over: the last scene wrote kEndOfDemo in the
// previous frame (this frame runs the transition step only), or the next scene could not be
// created (showMessage, when set, then gets "Scene Proc Error." for messageOwner first).
// EndSequence destroys the running scene. At most one scene object exists at a time.
//
// `position` is the song's position the scenes read; set it before StartSequence. The
// surface draws into plain memory unless presenters are installed; the caller presents.
#pragma once

#include <cstdint>

#include "demo/music_position.h"
#include "demo/scene_factory.h"
#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "raster/raster_target.h"
#include "scenes/scene.h"

// transitionRamp and transitionFamily while no ramp runs.
constexpr int kNoRamp = 64;

class Sequencer {
 public:
  Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  void StartSequence();
  int DrawFrame();
  void EndSequence();

  // One scene step. Returns 0 when the new scene cannot be created (its predecessor is
  // already gone).
  int SceneStep();

  // Turns transitionWord into a level ramping with ticks and filters the finished frame.
  void TransitionStep();

  FrameSurface surface;
  uint8_t sceneIndex = kLogoRaysScene;   // the scene that is to run; scenes write it
  uint8_t currentIndex = kNoScene;       // the scene whose object exists
  int16_t level = 0;                     // transition level 0..255
  int16_t transitionStart = 0;           // low 16 bits of ticks when the running ramp began
  int transitionWord = kTransitionIdle;  // scenes/transition_word.h
  int transitionRamp = kNoRamp;    // the trigger repeated in the low nibble (0x101 ... 0x808)
  int transitionFamily = kNoRamp;  // trigger bits of the running ramp
  int ticks = 0;                   // frame clock of the current frame
  int frameOrder = 0, frameRow = 0;           // the position the last scene step read
  uint32_t previousFrame[kFramePixels] = {};  // the frame as drawn at the last switch
  RasterTarget transitionTarget;
  Scene* currentScene;
  Scene idleScene;  // stands in before the first scene exists
  Scene* scenes[kSceneCount] = {};

  // Seams. factory: makes and destroys the scenes (tests stand in their own).
  MusicPosition* position = nullptr;
  SceneFactory* factory = &sceneFactory;
  int (*showMessage)(void* owner, const char* text) = nullptr;
  void* messageOwner = nullptr;

 private:
  SceneFactory sceneFactory;
};
