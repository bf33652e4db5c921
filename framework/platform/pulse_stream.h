// PulseAudio pieces of the live sound path.
//
// EndOwnPulseStreams: asks the PulseAudio server to end this process's playback streams
// named `streamName`, so that an SDL audio device on them can be closed at once.
// SDL's PulseAudio driver waits in PulseAudio's loop until the server asks for more sound.
// Until the server's first such request, which can come up to two seconds after the stream
// opened, SDL_CloseAudioDevice waits with it. A stream the server has ended wakes that wait.
// Connects to the server SDL uses (the same environment), finds the streams of this process
// id with that name, ends them and disconnects, within `timeoutMs` in all. Returns the number
// of streams ended: 0 without a server or such a stream, or when the time ran out.
//
// PulsePlayback: a stereo 16-bit playback stream of its own on the server, fed on a thread of
// its own. The server holds four blocks, one of them in the sink, and asks for one block at
// a time, so the thread wakes once a block (SDL's driver asks its server for a quarter of
// its one-block buffer at a time, and wakes four times as often). Fill gets the frames to
// write and the frames the server still held before them, the sink's included.
#pragma once

#include <cstdint>
#include <memory>

int EndOwnPulseStreams(const char* streamName, int timeoutMs);

class PulsePlayback {
 public:
  using Fill = void (*)(void* user, int16_t* out, int frames, int heldFrames);

  PulsePlayback();
  ~PulsePlayback();  // Close
  PulsePlayback(const PulsePlayback&) = delete;
  PulsePlayback& operator=(const PulsePlayback&) = delete;

  // Connects to the server (the environment's; none is started) and starts the stream, all
  // within `timeoutMs`; 1 on success, 0 with nothing left open. Fill runs on the stream's
  // thread (and during Open on the caller's), never while Lock is held.
  int Open(const char* streamName, int rate, int blockFrames, Fill fill, void* user,
           int timeoutMs);
  void Close();  // ends the stream and its thread at once
  bool IsOpen() const;
  // True once the open stream has failed or the server has gone (killed, restarted): no
  // more sound goes out and Fill is not called again. Any thread.
  bool Failed() const;
  void Lock();
  void Unlock();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
