// HeadlessDemo: the demo's own sequencer (demo/sequencer.h) run without window, toolkit or
// sound device, at a fixed frame rate, with the song rendered offline in
// lockstep (demo/lockstep.h gives the arithmetic). Capture, the benchmarks and the tests
// run the demo through it.
//
// Step() runs one frame: the virtual clock is set to the frame's milliseconds, the
// application draws the frame with the song's position at the start of the frame's audio
// span, then that span is rendered into Audio(). The surface is plain memory and the random
// generator starts from its program-start state, so two runs give identical frames and sound.
//
// The FrameClock and the random generator are process-wide: one HeadlessDemo at a time.
// The observer, when set, receives every scene switch and every transition word a scene
// writes, as it happens (the capture's sync sheet is one: tools/capture/sync_sheet.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo/lockstep.h"
#include "demo/music_position.h"
#include "demo/sequencer.h"
#include "framework/module_renderer.h"

// What a run does, as it happens. SetFrame comes before each frame is drawn, SetTicks
// before each event with the ticks it happens at. SceneSwitch(n): scene n was created
// (kEndOfDemo: the last scene ended the demo). WordChange(from, to): a scene's Proc left
// the transition word `to`, other than `from`, the word the previous Proc left.
class DemoObserver {
 public:
  virtual void SetFrame(int frame, MusicPos pos) = 0;
  virtual void SetTicks(int ticks) = 0;
  virtual void SceneSwitch(int number) = 0;
  virtual void WordChange(int from, int to) = 0;

 protected:
  ~DemoObserver() = default;  // never destroyed through this interface
};

class HeadlessDemo {
 public:
  HeadlessDemo(int fps, int rate);
  ~HeadlessDemo();  // finishes the run if Finish was not called; restores the clock
  HeadlessDemo(const HeadlessDemo&) = delete;
  HeadlessDemo& operator=(const HeadlessDemo&) = delete;

  // Loads the song and starts the demo. Returns 1, or 0 with `error` set when the song
  // cannot be loaded. `observer` (may be null) must outlive the run.
  int Start(const char* musicPath, DemoObserver* observer, std::string& error);

  // Runs frame Frame() and renders its audio. Call only while Running().
  void Step() {
    DrawFrame();
    RenderAudio();
  }
  // The two halves of Step, for timing them apart: the demo's frame, then its audio span.
  void DrawFrame();
  void RenderAudio();

  // Destroys the running scene and stops the song.
  void Finish();

  bool Running() const { return running_; }
  // The message the demo would have shown ("Scene Proc Error." when a scene could not be
  // created; the run then ends), or null.
  const char* Message() const;
  int Frame() const { return frame_; }  // frames run so far = the next frame's number
  MusicPos Position() const { return position_; }  // the position the last frame was drawn at
  // kNoScene before the first and after the last scene.
  int CurrentScene() const { return sequencer_->currentIndex; }
  const uint32_t* Pixels() { return sequencer_->surface.Pixels(); }  // the last frame
  const int16_t* Audio() const { return audio_.data(); }       // its span, stereo 16-bit
  int AudioFrames() const { return audioFrames_; }

 private:
  class ObservingFactory;

  int fps_, rate_;
  std::unique_ptr<Sequencer> sequencer_;  // on the heap: it holds a whole frame copy
  ModuleRenderer song_;
  LockstepSong songPosition_{song_};
  std::unique_ptr<ObservingFactory> factory_;
  DemoObserver* observer_ = nullptr;
  std::vector<int16_t> audio_;
  int audioFrames_ = 0;
  int frame_ = 0;
  MusicPos position_;
  bool started_ = false;
  bool running_ = false;
};
