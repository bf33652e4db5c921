// DemoApplication: the program's application object. It owns the display, the music and
// the sequencer (demo/sequencer.h: the scenes and the transitions) and runs the frame loop
// on the demo thread.
//
// Run is Start, then Frame while `running` is nonzero, then Finish. Start plays the song
// (unless `musicSource` stands in for it) and starts the sequence; Frame draws a frame,
// clears `running` when the run is over, and presents it; Finish destroys the running scene
// and stops the song. Tests make the same calls on a surface without presenters.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/music_position.h"
#include "demo/sequencer.h"
#include "framework/application.h"
#include "framework/config_dialog.h"
#include "framework/music_player.h"

class DemoConfigDialog final : public ConfigDialog {
 public:
  const char* GetTitle() override { return "Tessarin - Configration"; }
};

// The sequencer's fields (surface, transitionWord, factory, showMessage, ...) are the
// application's own: the hooks and the tests reach them directly.
class DemoApplication final : public Application, public Sequencer {
 public:
  DemoApplication();  // showMessage: the "Scene Proc Error." box, owned by the main window
  ~DemoApplication();

  // The dialog; OK stores the screen mode in the surface. A preset screen mode skips it;
  // a preset rate is the one the dialog opens on, or without the dialog the one played.
  int Configure() override;
  int OpenDisplay() override;  // opens the surface on the window, then the trig tables
  void Run() override;         // the frame loop, on the demo thread
  void OnKeyDown(uint32_t code, uint32_t data) override;  // Escape ends the loop

  void Start();
  void Frame();
  void Finish();

  DemoConfigDialog configDialog;
  MusicPlayer music;

  // Seam. musicSource: null plays and reads `music`; otherwise Start leaves `music` alone
  // and the position comes from there.
  MusicPosition* musicSource = nullptr;
  std::string songPath = "music/music.xm";  // the song Start plays without a musicSource

  // From the command line: presetScreenMode -1 (ask the dialog), 0 window, 1 fullscreen;
  // presetMixingRate 0 (the dialog's first). frameLog, when set, gets one line per presented
  // frame: milliseconds since Start, ticks, order:row. The caller opens and closes it.
  int presetScreenMode = -1;
  int presetMixingRate = 0;
  FILE* frameLog = nullptr;

 private:
  void LogFrame();

  std::chrono::steady_clock::time_point startTime_;
  PlayerPosition playerPosition{music};
};
