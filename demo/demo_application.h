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
#include <mutex>
#include <string>

#include "demo/music_position.h"
#include "demo/sequencer.h"
#include "framework/application.h"
#include "framework/config_dialog.h"
#include "framework/music_player.h"

// FrameLog: the --frame-log lines (milliseconds, ticks, order:row), kept as records and
// written to the file a batch at a time (once they span a second, or the batch is full),
// so the frame loop does no formatting or file writing per frame. Add runs on the demo
// thread; Flush and Close on any thread.
class FrameLog {
 public:
  explicit FrameLog(FILE* file) : file_(file) {}
  ~FrameLog() { Close(); }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Add(double ms, int ticks, int order, int row);  // writes a batch a second old or full
  void Flush();  // writes what is kept and flushes the file
  // Flush, unless another thread has held the log for `milliseconds`: then 0, nothing written.
  int FlushWithin(int milliseconds);
  void Close();  // Flush, then closes the file; later calls do nothing

  static constexpr int kBatch = 1024;           // records kept at most (17 s at 60 frames a second)
  static constexpr double kWriteSpanMs = 1000;  // kept records written once they span this

 private:
  struct Record {
    double ms;
    int ticks;
    int order, row;
  };
  void WriteKept();  // with the lock held

  std::timed_mutex mutex_;
  FILE* file_;
  Record kept_[kBatch];
  int count_ = 0;
};

// The files the scenes read besides the song, checked before the window opens: one line
// on `to` for each picture or model that is missing or cannot be read (a picture then
// shows black, a model is left out). Opens nothing that is not a regular file. Returns the
// number of such files.
int ReportUnreadableAssets(FILE* to, const char* program);

// Why the song at `path` cannot be played, for the message that ends the program: empty
// when it loads.
std::string SongProblem(MusicPlayer& music, const std::string& path);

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
  // The song Start plays without a musicSource (loaded there unless loaded already).
  std::string songPath = "music/music.xm";

  // From the command line: presetScreenMode -1 (ask the dialog), 0 window, 1 fullscreen;
  // presetMixingRate 0 (the dialog's first); mute: no sound device, the song runs on the
  // clock. Without mute, when no device opens or the device goes away, one line on
  // standard error, and the song goes on in silence the same way; when a device answers
  // again (the sound server restarted), one line, and the song plays on through it. frameLog, when set, gets
  // one line per frame once it was presented: milliseconds since Start, ticks, order:row.
  // The caller owns it.
  int presetScreenMode = -1;
  int presetMixingRate = 0;
  bool mute = false;
  FrameLog* frameLog = nullptr;
  // --from: Start first runs the demo unseen, frame by frame as a headless run does (60
  // frames a second in lockstep with the song rendered offline), up to the first frame at or
  // after `from`; the song then plays from that frame's first sample and the frame clock
  // goes on from its tick. Without a musicSource only.
  bool hasFrom = false;
  MusicPos from;

 private:
  // The unseen frames up to `from`; returns the sample frame the song is to play from.
  int64_t RunUpTo(int rate);

  std::chrono::steady_clock::time_point startTime_;
  bool silentReported_ = false;  // said on standard error: silent for want of a device
  uint32_t unseenMs_ = 0;  // the frame clock while RunUpTo runs
  PlayerPosition playerPosition{music};
};
