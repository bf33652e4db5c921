// Headless harness for the sequencer and the application object around it: a virtual
// millisecond clock, a scripted song position, stand-in scenes and a presenter that counts
// and keeps what it was shown. Needs the demo core only, no toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/music_position.h"
#include "demo/scene_factory.h"
#include "demo/sequencer.h"
#include "framework/frame_clock.h"
#include "framework/frame_format.h"
#include "framework/frame_surface.h"

// The song at `ms`, with rows of `rowMs` and 64 rows per pattern.
struct ScriptedPosition final : MusicPosition {
  int ms = 0;
  int rowMs = 120;
  int fixedRow = -1, fixedOrder = -1;  // when set, reported instead of the script
  int Row() override { return fixedRow >= 0 ? fixedRow : (ms / rowMs) % 64; }
  int Order() override { return fixedOrder >= 0 ? fixedOrder : (ms / rowMs) / 64; }
  int TimeMs() override { return ms; }
  bool HasSong() override { return true; }
};

struct ProcCall {
  int number, row, order;
  float seconds;
  int ticks;
};

// Stand-in scenes: every Proc is logged, then `onProc` decides what the scene does.
class StubFactory final : public SceneFactory {
 public:
  // number, how many Procs this scene object has run (1 on its first), the sequencer's
  // scene index and transition word, the frame.
  using ProcFn = std::function<void(int, int, uint8_t*, int*, uint32_t*)>;

  Scene* Create(int number, FrameSurface& surface) override {
    created.push_back(number);
    if (number == failNumber) return nullptr;
    return new StubScene(number, *this, surface);
  }
  void Destroy(int number, Scene* scene) override {
    destroyed.push_back(number);
    delete static_cast<StubScene*>(scene);
  }

  std::vector<int> created, destroyed;
  std::vector<ProcCall> calls;
  ProcFn onProc;
  int failNumber = -1;

 private:
  class StubScene final : public Scene {
   public:
    StubScene(int n, StubFactory& f, FrameSurface& s) : number(n), factory(f), surface(s) {}
    int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
             int* transitionWord) override {
      factory.calls.push_back({number, row, order, seconds, ticks});
      ++procs;
      if (factory.onProc) factory.onProc(number, procs, sceneIndex, transitionWord, surface.Pixels());
      return 1;
    }
    int number;
    int procs = 0;
    StubFactory& factory;
    FrameSurface& surface;
  };
};

// Keeps its frame in memory of its own and a copy of every presented frame.
class RecordingPresenter final : public FramePresenter {
 public:
  int Open(void*) override { return 1; }
  uint32_t* FrameMemory() override { return memory.data(); }
  int BeginFrame() override { ++begun; return 1; }
  int EndFrame() override { ++ended; return 1; }
  int Present(void*) override {
    presented.push_back(memory);
    return 1;
  }
  std::vector<uint32_t> memory = std::vector<uint32_t>(kFramePixels, 0);
  std::vector<std::vector<uint32_t>> presented;
  int begun = 0, ended = 0;
};

// Installs the virtual clock for the lifetime of the object; Ticks() restarts at 0.
struct VirtualClock {
  uint32_t ms = 0;
  VirtualClock() {
    FrameClock::SetMillisecondSource([this] { return ms; });
    FrameClock::Reset();
  }
  ~VirtualClock() {
    FrameClock::SetMillisecondSource({});
    FrameClock::Reset();
  }
};

inline void Fill(uint32_t* pixels, uint32_t value) {
  for (int i = 0; i < kFramePixels; ++i) pixels[i] = value;
}
