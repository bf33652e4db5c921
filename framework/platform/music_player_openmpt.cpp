// MusicPlayer: a ModuleRenderer (framework/module_renderer.h) played live through a
// PulseAudio stream of its own or an SDL audio device, or offline into the caller's buffer.
// The renderer marks the song's position on its PlaybackTimeline after each read, and each
// block the device takes is recorded there with the time it was taken and what the device
// still held before it. The queries read the timeline without locking. Without a device the
// querying thread renders the song itself, in step with the clock.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "framework/module_renderer.h"
#include "framework/music_player.h"
#include "framework/platform/pulse_stream.h"

namespace {

constexpr const char* kStreamName = "Tessarin music";  // the sound server's name for our stream

// One device block: the largest power of two not over 1/20 s (2048 frames, 46 ms at
// 44100 Hz; 1024 at 22050; 512 at 16000 and 11025). The audio thread wakes once a block on
// the PulseAudio stream (four times a block in SDL's PulseAudio driver): at 512 frames
// (11.6 ms) SDL's audio thread took 3.6 % of a core, at 2048 1.3 %, the stream's thread at
// 2048 0.9 %, while the mixing itself is about 0.3-0.4 %. The position follows the sound
// whatever the size: the stream reports what the server still holds before each block; SDL's
// driver queue, which the position allows for as one block, held 0.75 to 1 block measured on
// PulseAudio, so there the picture stays within 12 ms of the sound at this size.
int DeviceFrames(int rate) {
  int frames = 64;
  while (frames * 2 <= rate / 20) frames *= 2;
  return frames;
}

constexpr int kPulseConnectMs = 1000;  // the longest Init waits for the PulseAudio server

// SDL's audio driver, asked for by SDL_AUDIODRIVER or unset, would be PulseAudio's: the
// player then opens a PulseAudio stream of its own, whose requests come once a block, and
// falls back to SDL when no server answers.
bool PlaysThroughPulse() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || driver[0] == '\0' || SDL_strcasecmp(driver, "pulseaudio") == 0 ||
         SDL_strcasecmp(driver, "pulse") == 0;
}

// Keeps the ALSA library's own error lines (a missing card, an unknown PCM) off standard
// error while SDL tries its drivers: the program says in one line what became of the sound.
// SDL loads the library itself; loaded here first, it is the same copy. A no-op without it.
class QuietAlsa {
 public:
  QuietAlsa() {
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library_ != nullptr) {
      setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    }
    if (setHandler_ != nullptr) setHandler_(reinterpret_cast<void*>(&Ignore));
  }
  ~QuietAlsa() {
    if (setHandler_ != nullptr) setHandler_(nullptr);  // the library's default again
    if (library_ != nullptr) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using SetHandler = int (*)(void*);
  static void Ignore(const char*, int, const char*, int, const char*, ...) {}
  void* library_ = nullptr;
  SetHandler setHandler_ = nullptr;
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct MusicPlayer::Impl {
  enum Mode { kClosed, kLive, kOffline, kSilent };
  enum Query { kRowAsked = 1, kOrderAsked = 2, kTimeAsked = 4, kAllAsked = 7 };

  // Renders `frames` stereo frames into `out`; silence without a song. Live: on the audio
  // thread, or with the device locked, in steps of about 4 ms so that the marks place each
  // row within 4 ms. Offline in one piece: the caller's blocks place the rows, and the sound
  // stays what one read per block gives (libopenmpt's output differs slightly with the size
  // of its reads).
  int Render(int16_t* out, int frames) {
    if (song == nullptr) {
      std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
      return 0;
    }
    return song->Render(out, frames, mode == kOffline ? frames : std::max(1, rate / 250));
  }

  // Silent: the sample the clock has reached, with the song rendered up to it (its sound
  // dropped); never past the song's end.
  int64_t ClockSample(int64_t nowNs) {
    const int64_t target = clockSample + std::max<int64_t>(0, nowNs - clockNs) * rate / 1000000000;
    std::vector<int16_t>& scratch = held;
    const int chunk = static_cast<int>(scratch.size() / 2);
    while (song->Rendered() < target) {
      const int want = static_cast<int>(std::min<int64_t>(chunk, target - song->Rendered()));
      if (Render(scratch.data(), want) < want) break;  // the song has ended
    }
    return std::min(target, song->Rendered());
  }

  // Live, at a reading: when the device has failed, closes it and plays on on the clock from
  // the sample last heard.
  void CheckDevice() {
    const bool failed =
        pulse.Failed() || (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED);
    if (!failed) return;
    CloseDevice();  // no other thread renders from here on
    GoSilent(lastSample, true);
  }

  // The song from `sample` on runs on the clock; with `retry` a device is looked for again.
  void GoSilent(int64_t sample, bool again) {
    mode = kSilent;
    lost = again;
    retry = again;
    nextRetryNs = NowNs() + kRetryNs;
    clockSample = sample;
    clockNs = NowNs();
    held.assign(2 * 1024, 0);
  }

  // Silent with `retry`, at a reading, every kRetryNs: opens a PulseAudio stream again; when
  // it opens, it plays the song on from what the clock has rendered.
  void RetryDevice() {
    const int64_t now = NowNs();
    if (now < nextRetryNs || !PlaysThroughPulse()) return;
    nextRetryNs = now + kRetryNs;
    const int blockFrames = DeviceFrames(rate);
    mode = kLive;  // Fill, from within Open on, renders the song
    held.assign(2 * 2 * static_cast<size_t>(blockFrames), 0);
    heldNext = heldEnd = 0;
    const int64_t from = song != nullptr ? song->Rendered() : 0;
    delivered = from;
    if (pulse.Open(kStreamName, rate, blockFrames, &PulseFill, this, kRetryConnectMs)) {
      lost = retry = false;
      return;
    }
    mode = kSilent;  // the clock goes on as it was
    held.assign(2 * 1024, 0);
  }

  static constexpr int64_t kRetryNs = 2000000000;
  static constexpr int kRetryConnectMs = 250;

  // Hands the device `bytes` of sound from the held block, rendering the next held block
  // when it runs out; silence before Play and from Stop on. Records the delivery when it
  // carries song.
  static void AudioCallback(void* user, Uint8* stream, int bytes) {
    Impl* self = static_cast<Impl*>(user);
    const int64_t now = NowNs();
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    const int frames = bytes / 4;
    if (self->song == nullptr || !self->song->Playing() || self->skipping) {
      std::memset(out, 0, static_cast<size_t>(bytes));
      return;
    }
    const int64_t first = self->delivered;
    for (int done = 0; done < frames;) {
      if (self->heldNext == self->heldEnd) {
        self->heldEnd = static_cast<int>(self->held.size() / 2);
        self->Render(self->held.data(), self->heldEnd);
        self->heldNext = 0;
      }
      const int n = std::min(frames - done, self->heldEnd - self->heldNext);
      std::memcpy(out + 2 * done, self->held.data() + 2 * self->heldNext,
                  static_cast<size_t>(n) * 2 * sizeof(int16_t));
      self->heldNext += n;
      done += n;
    }
    self->delivered += frames;
    if (first < self->song->Rendered()) {
      self->song->timeline.Deliver(now, first, frames, self->aheadFrames);
    }
  }

  // Row, order and time of one moment; see the header for when a new reading is taken.
  const PlaybackTimeline::Point& Reading(Query query) {
    if (asked & query) {
      asked = 0;
      reading = PlaybackTimeline::Point();
      readingMs = 0;
      if (mode == kLive) CheckDevice();
      if (mode == kSilent && retry) RetryDevice();
      if (song != nullptr && song->Started()) {
        int64_t sample = mode == kLive     ? song->timeline.Audible(NowNs())
                         : mode == kSilent ? ClockSample(NowNs())
                                           : song->Rendered();
        sample = std::max(sample, lastSample);
        lastSample = sample;
        reading = song->timeline.At(sample);
        readingMs = static_cast<int>(sample * 1000 / rate);
      }
    }
    asked |= query;
    return reading;
  }

  // The PulseAudio stream's Fill: the same hand-out, with what the server still holds.
  static void PulseFill(void* user, int16_t* out, int frames, int heldFrames) {
    static_cast<Impl*>(user)->aheadFrames = heldFrames;
    AudioCallback(user, reinterpret_cast<Uint8*>(out), frames * 4);
  }

  void Lock() {
    if (device != 0) SDL_LockAudioDevice(device);
    pulse.Lock();
  }
  void Unlock() {
    pulse.Unlock();
    if (device != 0) SDL_UnlockAudioDevice(device);
  }

  void CloseDevice() {
    pulse.Close();
    if (device != 0) {
      SDL_PauseAudioDevice(device, 1);  // no more song into the device
      // Closing waits for SDL's audio thread, which on PulseAudio may wait up to two seconds
      // for the server's first request for sound; ending the stream on the server wakes it.
      const char* driver = SDL_GetCurrentAudioDriver();
      if (driver != nullptr && std::strcmp(driver, "pulseaudio") == 0) {
        EndOwnPulseStreams(kStreamName, 200);
      }
      SDL_CloseAudioDevice(device);
      device = 0;
    }
    if (audioInit) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioInit = false;
    }
  }

  Mode mode = kClosed;
  int rate = 44100;
  bool audioInit = false;
  SDL_AudioDeviceID device = 0;
  PulsePlayback pulse;  // in place of `device` when SDL would play through PulseAudio
  int aheadFrames = 0;  // frames the driver holds before a block it has just taken
  // Live: the song is rendered a held block of two device blocks at a time and handed out
  // from there: each read of libopenmpt after the thread slept finds its caches cold.
  std::vector<int16_t> held;
  int heldNext = 0, heldEnd = 0;  // frames of `held` handed out, and rendered into it
  int64_t delivered = 0;          // frames handed to the device since Play
  // Silent: the song's sample at steady-clock time clockNs (Play, or the device's loss);
  // `held` is then the scratch the dropped sound is rendered into.
  int64_t clockSample = 0, clockNs = 0;
  bool lost = false;   // silent for want of a device
  bool retry = false;  // silent, and looking for a device again now and then
  int64_t nextRetryNs = 0;
  bool skipping = false;  // PlayFrom drops the song's start: the device gets silence

  // The song: changed by other threads only with the device locked.
  std::unique_ptr<ModuleRenderer> song;

  // The querying thread's state.
  PlaybackTimeline::Point reading;
  int readingMs = 0;
  int asked = kAllAsked;
  int64_t lastSample = 0;
};

MusicPlayer::MusicPlayer() : impl_(new Impl) {}

MusicPlayer::~MusicPlayer() {
  impl_->Lock();
  std::unique_ptr<ModuleRenderer> song = std::move(impl_->song);
  impl_->Unlock();
  song.reset();  // the song first, then the device
  impl_->CloseDevice();
}

int MusicPlayer::Init(int mixingRate) {
  impl_->CloseDevice();
  impl_->mode = Impl::kLive;
  if (mixingRate > 0) impl_->rate = mixingRate;
  const int blockFrames = DeviceFrames(impl_->rate);
  impl_->lost = false;
  QuietAlsa quiet;
  if (PlaysThroughPulse()) {
    // The held block starts empty and silence plays until Play.
    impl_->held.assign(2 * 2 * static_cast<size_t>(blockFrames), 0);
    impl_->heldNext = impl_->heldEnd = 0;
    if (impl_->pulse.Open(kStreamName, impl_->rate, blockFrames, &Impl::PulseFill, impl_.get(),
                          kPulseConnectMs)) {
      return 1;
    }
  }
  // A failure from here on leaves the player closed.
  impl_->mode = Impl::kClosed;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  impl_->audioInit = true;

  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = impl_->rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(blockFrames);
  want.callback = &Impl::AudioCallback;
  want.userdata = impl_.get();
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, kStreamName);
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to the device's own format behind the callback. The
  // device is not tied to any window, so sound goes on while the window is unfocused.
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl_->device == 0) {
    impl_->CloseDevice();
    return 0;
  }
  impl_->mode = Impl::kLive;
  // SDL hands each block to the driver, which holds about one block ahead of it. The dummy
  // and disk drivers hold none: they play a block during the wait after taking it.
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool queues = driver == nullptr ||
                      (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0);
  impl_->aheadFrames = queues ? have.samples : 0;
  impl_->held.assign(2 * 2 * static_cast<size_t>(have.samples), 0);  // two device blocks
  SDL_PauseAudioDevice(impl_->device, 0);  // silence until Play
  return 1;
}

int MusicPlayer::InitOffline(int mixingRate) {
  impl_->CloseDevice();
  impl_->mode = Impl::kOffline;
  if (mixingRate <= 0) return 0;
  impl_->rate = mixingRate;
  return 1;
}

int MusicPlayer::InitSilent(int mixingRate, bool retry) {
  impl_->CloseDevice();
  if (mixingRate > 0) impl_->rate = mixingRate;
  impl_->GoSilent(0, retry);
  return 1;
}

int MusicPlayer::Load(const char* path) {
  // The 16-bit output is dithered with random noise by default; offline renders must be
  // the same on every run.
  std::unique_ptr<ModuleRenderer> song(new ModuleRenderer);
  if (!song->Load(path, impl_->mode == Impl::kOffline ? 0 : 1)) return 0;
  impl_->Lock();
  std::swap(impl_->song, song);
  impl_->Unlock();
  return 1;  // the old song, if any, goes here, outside the lock
}

void MusicPlayer::Play() { PlayFrom(0); }

void MusicPlayer::PlayFrom(int64_t sample) {
  Impl& p = *impl_;
  p.Lock();
  if (p.song == nullptr) {
    p.Unlock();
    return;
  }
  p.song->Play(p.rate);
  p.skipping = sample > 0;
  p.Unlock();
  // The start is dropped a piece at a time, so the device's thread is never held up long.
  std::vector<int16_t> scratch(2 * 4096);
  for (int64_t left = sample; left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 4096));
    p.Lock();
    const int got = p.song->Render(scratch.data(), n, n);
    p.Unlock();
    if (got < n) break;  // the song ended before
    left -= n;
  }
  p.Lock();
  const int64_t from = p.song->Rendered();
  p.skipping = false;
  p.delivered = from;
  p.heldNext = p.heldEnd = 0;
  p.lastSample = from;
  p.asked = Impl::kAllAsked;
  p.clockSample = from;
  p.clockNs = NowNs();
  p.Unlock();
}

void MusicPlayer::Stop() {
  impl_->Lock();
  if (impl_->song != nullptr) impl_->song->Stop();
  impl_->Unlock();
}

int MusicPlayer::Row() { return impl_->Reading(Impl::kRowAsked).row; }
int MusicPlayer::Order() { return impl_->Reading(Impl::kOrderAsked).order; }
int MusicPlayer::TimeMs() {
  impl_->Reading(Impl::kTimeAsked);
  return impl_->readingMs;
}

bool MusicPlayer::HasSong() const { return impl_->song != nullptr; }

bool MusicPlayer::DeviceLost() const { return impl_->lost; }

int MusicPlayer::Render(int16_t* interleaved, int frames) {
  if (impl_->mode != Impl::kOffline || frames <= 0 || interleaved == nullptr) return 0;
  return impl_->Render(interleaved, frames);
}
