// HeadlessDemo: the demo's frame loop on a virtual clock and an offline song.
#include "demo/headless_demo.h"

#include <new>

#include "engine3d/math3d.h"
#include "framework/frame_clock.h"
#include "demo/lockstep.h"

namespace {

// The virtual clock's reading, set before every frame.
uint32_t gVirtualMs = 0;

// No window to own a message box: the text is kept for the caller instead.
const char* gMessage = nullptr;
int KeepMessage(void*, const char* text) {
  gMessage = text;
  return 1;
}

}  // namespace

// The demo's own scenes, each wrapped so the observer sees what its Proc writes. The
// wrapper forwards Proc unchanged and is destroyed together with the scene it wraps.
class HeadlessDemo::ObservingFactory final : public SceneFactory {
 public:
  ObservingFactory(Sequencer& sequencer, DemoObserver* observer)
      : sequencer_(sequencer), observer_(observer) {}

  Scene* Create(int number, FrameSurface& surface) override {
    Scene* scene = SceneFactory::Create(number, surface);
    if (!scene) return nullptr;
    Observed* observed = new (std::nothrow) Observed(*this, scene);
    if (!observed) {
      SceneFactory::Destroy(number, scene);
      return nullptr;
    }
    if (observer_) {
      observer_->SetTicks(sequencer_.ticks);
      observer_->SceneSwitch(number);
    }
    return observed;
  }

  void Destroy(int number, Scene* scene) override {
    Observed* observed = static_cast<Observed*>(scene);
    SceneFactory::Destroy(number, observed->inner);
    delete observed;
  }

 private:
  class Observed final : public Scene {
   public:
    Observed(ObservingFactory& f, Scene* scene) : factory(f), inner(scene) {}
    int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
             int* transitionWord) override {
      const int result = inner->Proc(row, order, seconds, ticks, sceneIndex, transitionWord);
      if (DemoObserver* observer = factory.observer_) {
        observer->SetTicks(ticks);
        if (*transitionWord != factory.lastWord_) {
          observer->WordChange(factory.lastWord_, *transitionWord);
          factory.lastWord_ = *transitionWord;
        }
        if (*sceneIndex == kEndOfDemo) observer->SceneSwitch(kEndOfDemo);
      }
      return result;
    }
    ObservingFactory& factory;
    Scene* inner;
  };

  Sequencer& sequencer_;
  DemoObserver* observer_;
  int lastWord_ = kTransitionIdle;  // the word the last Proc left, as the observer last saw it
};

HeadlessDemo::HeadlessDemo(int fps, int rate)
    : fps_(fps), rate_(rate), sequencer_(new Sequencer) {
  audio_.resize(2 * static_cast<size_t>(FrameSampleCount(0, rate, fps) + 1));
}

HeadlessDemo::~HeadlessDemo() {
  Finish();
  FrameClock::SetMillisecondSource({});
  FrameClock::Reset();
}

int HeadlessDemo::Start(const char* musicPath, DemoObserver* observer, std::string& error) {
  if (!song_.Load(musicPath, 0)) {
    error = std::string("cannot load the song \"") + musicPath + "\"";
    return 0;
  }
  BuildTrigTables();
  gVirtualMs = 0;
  FrameClock::SetMillisecondSource([] { return gVirtualMs; });  // StartSequence resets the clock

  factory_.reset(new ObservingFactory(*sequencer_, observer));
  sequencer_->factory = factory_.get();
  sequencer_->position = &songPosition_;
  sequencer_->showMessage = KeepMessage;
  gMessage = nullptr;
  sequencer_->surface.Open(nullptr);  // no presenters: plain memory
  running_ = true;
  sequencer_->StartSequence();
  songPosition_.Play(rate_);
  observer_ = observer;
  frame_ = 0;
  started_ = true;
  return 1;
}

void HeadlessDemo::DrawFrame() {
  gVirtualMs = FrameMilliseconds(frame_, fps_);
  position_ = MusicPos{songPosition_.Order(), songPosition_.Row()};
  if (observer_) observer_->SetFrame(frame_, position_);
  if (!sequencer_->DrawFrame()) running_ = false;
}

void HeadlessDemo::RenderAudio() {
  audioFrames_ = FrameSampleCount(frame_, rate_, fps_);
  songPosition_.Render(audio_.data(), audioFrames_);  // silence after the song's end
  ++frame_;
}

const char* HeadlessDemo::Message() const { return gMessage; }

void HeadlessDemo::Finish() {
  if (!started_) return;
  started_ = false;
  sequencer_->EndSequence();
  song_.Stop();
}
