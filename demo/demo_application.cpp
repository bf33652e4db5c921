// DemoApplication: hooks, the frame loop and the scene sequencer.
#include "demo/demo_application.h"

#include <cstdio>
#include <cstring>

#include "demo/demo_state.h"
#include "engine3d/math3d.h"
#include "framework/frame_clock.h"
#include "framework/message_box.h"
#include "framework/presenters.h"

DemoApplication::DemoApplication() : currentScene(&idleScene), showMessage(ShowOwnedMessage) {}

DemoApplication::~DemoApplication() = default;

int DemoApplication::Configure() {
  if (presetScreenMode >= 0) {
    configDialog.screenMode = presetScreenMode;
    // The rate the dialog would have offered first.
    configDialog.mixingRate = ConfigDialog::kRates[ConfigDialogControls{}.rateEntry];
  } else if (!configDialog.Show(nullptr)) {
    return 0;
  }
  if (presetMixingRate) configDialog.mixingRate = presetMixingRate;
  surface.fullscreen = configDialog.screenMode;
  return 1;
}

int DemoApplication::OpenDisplay() {
  surface.SetPresenters(MakeWindowPresenter(), MakeFullscreenPresenter());
  if (surface.Open(window)) {
    BuildTrigTables();
    return 1;
  }
  char text[64];
  if (configDialog.screenMode) {
    snprintf(text, sizeof text, "DirectDraw : %dx%dx%dbpp failed.", 320, 240, 32);
  } else {
    snprintf(text, sizeof text, "GDI : %dx%dx%dbpp failed.", 320, 240, 32);
  }
  ShowErrorText(text);
  return 0;
}

void DemoApplication::OnKeyDown(uint32_t code, uint32_t /*data*/) {
  if (code == 27) running = 0;
}

void DemoApplication::Run() {
  Start();
  while (running) Frame();
  Finish();
}

void DemoApplication::Start() {
  ResetDemoState();
  if (!musicSource) {
    music.Init(32, configDialog.mixingRate);
    if (music.Load(songPath.c_str())) music.Play();
  }
  currentScene = &idleScene;
  sceneIndex = kLogoRaysScene;
  transitionWord = kTransitionIdle;
  transitionRamp = kNoRamp;
  transitionFamily = kNoRamp;
  level = 0;
  currentIndex = kNoScene;
  memset(previousFrame, 0, sizeof previousFrame);
  startTime_ = std::chrono::steady_clock::now();
}

void DemoApplication::Frame() {
  ticks = FrameClock::Ticks();
  surface.BeginFrame();
  if (sceneIndex == kEndOfDemo) {
    running = 0;  // the last scene ended in the previous frame: no Proc in this one
  } else if (!SceneStep()) {
    showMessage(window, "Scene Proc Error.");
    running = 0;
  }
  TransitionStep();
  surface.EndFrame();
  if (frameLog) LogFrame();
  surface.Present(window);
}

void DemoApplication::LogFrame() {
  const double ms = std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - startTime_).count();
  fprintf(frameLog, "%.3f %d %02d:%02d\n", ms, ticks, frameOrder_, frameRow_);
}

void DemoApplication::Finish() {
  if (currentIndex != kNoScene && scenes[currentIndex]) {
    factory->Destroy(currentIndex, scenes[currentIndex]);
    scenes[currentIndex] = nullptr;
  }
  currentScene = &idleScene;
  music.Stop();
}

int DemoApplication::SceneStep() {
  MusicPosition& position = Position();
  int row = position.Row();
  int order = position.Order();
  frameOrder_ = order;
  frameRow_ = row;
  float seconds = static_cast<float>(position.TimeMs() * 0.001);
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
