// DemoApplication: the hooks and the frame loop around the sequencer.
#include "demo/demo_application.h"

#include <cstdio>

#include "engine3d/math3d.h"
#include "framework/message_box.h"
#include "framework/presenters.h"

DemoApplication::DemoApplication() { showMessage = ShowOwnedMessage; }

DemoApplication::~DemoApplication() = default;

int DemoApplication::Configure() {
  if (presetScreenMode >= 0) {
    // The presets go into the dialog object because OpenDisplay and Start read mode and rate from
    // there, whether or not the dialog was shown.
    configDialog.screenMode = presetScreenMode;
    // Without a preset, the rate the dialog would have offered first.
    configDialog.mixingRate = presetMixingRate
                                  ? presetMixingRate
                                  : ConfigDialog::kRates[ConfigDialogControls{}.rateEntry];
  } else {
    // The dialog opens on the preset rate; what it ends with is played.
    configDialog.initialRate = presetMixingRate;
    if (!configDialog.Show(nullptr)) return 0;
  }
  surface.fullscreen = configDialog.screenMode;
  return 1;
}

int DemoApplication::OpenDisplay() {
  surface.SetPresenters(MakeWindowPresenter(), MakeFullscreenPresenter());
  if (surface.Open(window)) {
    BuildTrigTables();
    return 1;
  }
  // The longer text, "DirectDraw : 320x240x32bpp failed.", has 34 characters and fits with its
  // terminator.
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
  // 27 is the Escape key. Clearing the flag lets a frame in progress finish; Run then leaves its
  // loop and calls Finish.
  if (code == 27) running = 0;
}

void DemoApplication::Run() {
  Start();
  while (running) Frame();
  Finish();
}

void DemoApplication::Start() {
  if (!musicSource) {
    music.Init(32, configDialog.mixingRate);
    // When the song does not load, the sequence still starts, only without Play.
    if (music.Load(songPath.c_str())) music.Play();
  }
  position = musicSource ? musicSource : &playerPosition;
  messageOwner = window;
  StartSequence();
  startTime_ = std::chrono::steady_clock::now();
}

void DemoApplication::Frame() {
  // The frame that ends the run is still logged and presented, since `running` is tested only
  // between frames.
  if (!DrawFrame()) running = 0;
  // Logging comes before Present, so the time covers the drawing of this frame but not its
  // presentation.
  if (frameLog) LogFrame();
  surface.Present(window);
}

void DemoApplication::LogFrame() {
  const double ms = std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - startTime_).count();
  fprintf(frameLog, "%.3f %d %02d:%02d\n", ms, ticks, frameOrder, frameRow);
}

void DemoApplication::Finish() {
  EndSequence();
  music.Stop();
}
