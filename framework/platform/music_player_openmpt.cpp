// MusicPlayer over libopenmpt: live through an SDL audio device, or offline into the
// caller's buffer. The module is rendered on the audio thread (live) under the device lock;
// the position is published through atomics, so the queries never race the callback.
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/music_player.h"

namespace {

constexpr int kDeviceFrames = 512;  // one audio buffer: 11.6 ms at 44100 Hz, 32 ms at 16000 Hz

}  // namespace

struct MusicPlayer::Impl {
  enum Mode { kClosed, kLive, kOffline };

  // Renders `frames` stereo frames into `out`, silence after the song's end or while
  // stopped. Live: called with the device locked.
  int Render(int16_t* out, int frames) {
    int written = 0;
    if (module != nullptr && playing) {
      written = static_cast<int>(
          openmpt_module_read_interleaved_stereo(module, rate, static_cast<size_t>(frames), out));
      framesPlayed += static_cast<uint64_t>(written);
    }
    std::memset(out + 2 * written, 0, static_cast<size_t>(frames - written) * 2 * sizeof(int16_t));
    return written;
  }

  // Publishes the module's position for the queries.
  void Publish() {
    if (module == nullptr) return;
    row = openmpt_module_get_current_row(module);
    order = openmpt_module_get_current_order(module);
    timeMs = static_cast<int>(framesPlayed * 1000u / static_cast<uint64_t>(rate));
  }

  static void AudioCallback(void* user, Uint8* stream, int bytes) {
    Impl* self = static_cast<Impl*>(user);
    // The position at the start of this buffer, which the device plays next: what is heard
    // is within one buffer of it.
    self->Publish();
    self->Render(reinterpret_cast<int16_t*>(stream), bytes / 4);
  }

  void Lock() {
    if (device != 0) SDL_LockAudioDevice(device);
  }
  void Unlock() {
    if (device != 0) SDL_UnlockAudioDevice(device);
  }

  void CloseDevice() {
    if (device != 0) {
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

  // Changed only with the device locked (live) while the callback may run.
  openmpt_module* module = nullptr;
  bool playing = false;
  uint64_t framesPlayed = 0;

  std::atomic<int> row{0};
  std::atomic<int> order{0};
  std::atomic<int> timeMs{0};
};

MusicPlayer::MusicPlayer() : impl_(new Impl) {}

MusicPlayer::~MusicPlayer() {
  impl_->Lock();
  openmpt_module* module = impl_->module;
  impl_->module = nullptr;
  impl_->playing = false;
  impl_->Unlock();
  if (module != nullptr) openmpt_module_destroy(module);  // the song first, then the device
  impl_->CloseDevice();
}

int MusicPlayer::Init(int /*channels: the mixer has no fixed channel count*/, int mixingRate) {
  impl_->CloseDevice();
  impl_->mode = Impl::kLive;
  if (mixingRate > 0) impl_->rate = mixingRate;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  impl_->audioInit = true;

  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = impl_->rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &Impl::AudioCallback;
  want.userdata = impl_.get();
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to the device's own format behind the callback. The
  // device is not tied to any window, so sound goes on while the window is unfocused.
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl_->device == 0) return 0;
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

int MusicPlayer::Load(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  std::vector<char> bytes;
  char chunk[16384];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);

  openmpt_module* module = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, nullptr, nullptr, nullptr);
  if (module == nullptr) return 0;
  openmpt_module_set_repeat_count(module, 0);  // the song plays once
  // The 16-bit output is dithered with random noise by default; offline renders must be
  // the same on every run.
  if (impl_->mode == Impl::kOffline) openmpt_module_ctl_set_integer(module, "dither", 0);

  impl_->Lock();
  openmpt_module* old = impl_->module;
  impl_->module = module;
  impl_->playing = false;
  impl_->Unlock();
  if (old != nullptr) openmpt_module_destroy(old);
  return 1;
}

void MusicPlayer::Play() {
  impl_->Lock();
  if (impl_->module != nullptr) {
    impl_->framesPlayed = 0;
    impl_->playing = true;
    impl_->Publish();
  }
  impl_->Unlock();
}

void MusicPlayer::Stop() {
  impl_->Lock();
  impl_->playing = false;
  impl_->Unlock();
}

int MusicPlayer::Row() { return impl_->row; }
int MusicPlayer::Order() { return impl_->order; }
int MusicPlayer::TimeMs() { return impl_->timeMs; }

bool MusicPlayer::HasSong() const { return impl_->module != nullptr; }

int MusicPlayer::Render(int16_t* interleaved, int frames) {
  if (impl_->mode != Impl::kOffline || frames <= 0 || interleaved == nullptr) return 0;
  const int written = impl_->Render(interleaved, frames);
  impl_->Publish();
  return written;
}
