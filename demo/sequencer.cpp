// Sequencer: the frame's scene step and the scene switches.
#include "demo/sequencer.h"

#include <cstring>

#include "demo/demo_state.h"
#include "framework/frame_clock.h"

Sequencer::Sequencer() : currentScene(&idleScene) {}

void Sequencer::StartSequence() {
  ResetDemoState();
  currentScene = &idleScene;
  sceneIndex = kLogoRaysScene;
  transitionWord = kTransitionIdle;
  transitionRamp = kNoRamp;
  transitionFamily = kNoRamp;
  level = 0;
  currentIndex = kNoScene;
  memset(previousFrame, 0, sizeof previousFrame);
}

int Sequencer::DrawFrame() {
  ticks = FrameClock::Ticks();
  surface.BeginFrame();
  int goOn = 1;
  if (sceneIndex == kEndOfDemo) {
    goOn = 0;  // the last scene ended in the previous frame: no Proc in this one
  } else if (!SceneStep()) {
    if (showMessage) showMessage(messageOwner, "Scene Proc Error.");
    goOn = 0;
  }
  TransitionStep();
  surface.EndFrame();
  return goOn;
}

void Sequencer::EndSequence() {
  if (currentIndex != kNoScene && scenes[currentIndex]) {
    factory->Destroy(currentIndex, scenes[currentIndex]);
    scenes[currentIndex] = nullptr;
  }
  currentScene = &idleScene;
}

int Sequencer::SceneStep() {
  int row = position->Row();
  int order = position->Order();
  frameOrder = order;
  frameRow = row;
  float seconds = static_cast<float>(position->TimeMs() * 0.001);
  currentScene->Proc(row, order, seconds, ticks, &sceneIndex, &transitionWord);
  if (sceneIndex == currentIndex || sceneIndex == kEndOfDemo) return 1;

  // Scene switch. The old scene goes first, so only one scene object exists at a time.
  if (currentIndex != kNoScene && scenes[currentIndex]) {
    factory->Destroy(currentIndex, scenes[currentIndex]);
    scenes[currentIndex] = nullptr;
  }
  currentScene = &idleScene;  // no dangling pointer when the creation below fails
  Scene* scene = sceneIndex < kSceneCount ? factory->Create(sceneIndex, surface) : nullptr;
  if (!scene) return 0;
  scenes[sceneIndex] = scene;
  currentScene = scene;
  // The old scene's last picture, before this frame's transition filter.
  memcpy(previousFrame, surface.Pixels(), sizeof previousFrame);
  currentIndex = sceneIndex;
  return 1;
}
