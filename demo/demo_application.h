// DemoApplication: the program's application object. It owns the display, the music and
// the scenes and runs the frame loop on the demo thread: each frame the running scene
// draws and decides, from the music position and the frame clock, when the next scene
// begins (by writing its number; kEndOfDemo ends the demo) and which transition to run.
//
// Run is Start, then Frame while `running` is nonzero, then Finish; a headless caller
// (tests, the capture tool) makes the same calls itself. Start resets the process-wide demo
// state first (demo/demo_state.h), so every run starts as the program does. For such runs the surface stays
// without presenters (plain memory), FrameClock gets a virtual millisecond source, and
// `musicSource` replaces the live song. At most one scene object exists at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/music_position.h"
#include "demo/scene_factory.h"
#include "framework/application.h"
#include "framework/config_dialog.h"
#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "framework/music_player.h"
#include "raster/raster_target.h"
#include "scenes/scene.h"

// transitionRamp and transitionFamily while no ramp runs.
constexpr int kNoRamp = 64;

class DemoConfigDialog final : public ConfigDialog {
 public:
  const char* GetTitle() override { return "Tessarin - Configration"; }
};

class DemoApplication final : public Application {
 public:
  DemoApplication();
  ~DemoApplication();

  // The dialog; OK stores the screen mode in the surface. A preset screen mode skips it;
  // a preset rate overrides the dialog's.
  int Configure() override;
  int OpenDisplay() override;  // opens the surface on the window, then the trig tables
  void Run() override;         // the frame loop, on the demo thread
  void OnKeyDown(uint32_t code, uint32_t data) override;  // Escape ends the loop

  // The frame loop in parts. Start initialises the sequencer (and, without a
  // `musicSource`, plays the song); Frame runs one frame; Finish destroys the running
  // scene and stops the song.
  void Start();
  void Frame();
  void Finish();

  // One scene step: the running scene's Proc, then the switch if it wrote a new number.
  // Returns 0 when the new scene cannot be created (its predecessor is already gone).
  int SceneStep();

  // Turns transitionWord into a level ramping with ticks and filters the finished frame.
  void TransitionStep();

  DemoConfigDialog configDialog;
  FrameSurface surface;
  uint8_t sceneIndex = kLogoRaysScene;  // the scene that is to run; scenes write it
  uint8_t currentIndex = kNoScene;      // the scene whose object exists
  int16_t level = 0;         // transition level 0..255
  int16_t transitionStart = 0;  // low 16 bits of ticks when the running ramp began
  int transitionWord = kTransitionIdle;  // scenes/transition_word.h
  int transitionRamp = kNoRamp;    // the trigger repeated in the low nibble (0x101 ... 0x808)
  int transitionFamily = kNoRamp;  // trigger bits of the running ramp
  int ticks = 0;                // frame clock of the current frame
  uint32_t previousFrame[kFramePixels] = {};  // the frame as drawn at the last switch
  RasterTarget transitionTarget;
  MusicPlayer music;
  Scene* currentScene;
  Scene idleScene;  // stands in before the first scene exists
  Scene* scenes[kSceneCount] = {};

  // Seams. musicSource: null plays and reads `music`; otherwise Start leaves `music` alone
  // and the position comes from there. factory: makes and destroys the scenes.
  // showMessage: the "Scene Proc Error." box, owned by the main window.
  MusicPosition* musicSource = nullptr;
  std::string songPath = "music/music.xm";  // the song Start plays without a musicSource

  // From the command line: presetScreenMode -1 (ask the dialog), 0 window, 1 fullscreen;
  // presetMixingRate 0 (the dialog's). frameLog, when set, gets one line per presented
  // frame: milliseconds since Start, ticks, order:row. The caller opens and closes it.
  int presetScreenMode = -1;
  int presetMixingRate = 0;
  FILE* frameLog = nullptr;
  SceneFactory* factory = &sceneFactory;
  int (*showMessage)(void* owner, const char* text);

 private:
  MusicPosition& Position() { return musicSource ? *musicSource : playerPosition; }
  void LogFrame();

  std::chrono::steady_clock::time_point startTime_;
  int frameOrder_ = 0, frameRow_ = 0;  // the position the last scene step read

  SceneFactory sceneFactory;
  PlayerPosition playerPosition{music};
};
