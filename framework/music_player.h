// MusicPlayer: the module player behind the demo's timing. It plays "music/music.xm" and
// reports the song's own position: the row within the pattern, the position in the order
// list, and milliseconds of playing time since Play. All three are 0 while no song plays.
//
// Live use (the demo): Init opens the audio device, Load reads the module, Play starts it;
// the audio device pulls the sound on its own thread. The queries report the sample now
// being heard: what was rendered less what still waits in the audio path (the block the
// device just took and the block the driver holds ahead of it), advanced by the time since
// the device took it. Offline use (capture, tests): InitOffline opens no device, and the
// caller pulls the sound with Render; the queries then report the position of the audio
// rendered so far.
//
// Silent use (no sound device, or none wanted): InitSilent opens no device, and the song
// plays on the steady clock: each reading renders the song up to the time since Play and
// drops the samples, so the position moves as it would be heard. A live player whose device
// fails while it plays (the sound server killed, the device unplugged) closes it and goes
// on the same way from the sample heard last. Such a player, and one made silent with
// `retry` because no device opened, tries the PulseAudio server again every 2 s (never
// waiting more than 250 ms) and, when one answers, plays on through it from the sample it
// has reached. DeviceLost tells whether the song is silent for want of a device.
//
// The song plays once. Once it has played its last row, the queries keep reporting that last
// order, row and time until Stop, never the module's restart position.
//
// The three queries of one frame agree: a query asked a second time takes a new reading,
// the others answer from the reading already taken. So row, order and time, asked once each
// in any order, come from one moment, and a frame never sees the new order with the last
// row of the old pattern. The reported position never goes back between Play and Stop.
// Queries come from one thread.
//
// Failures are silent: Init and Load return 0, and the player then has no song; a failed
// Init leaves the player closed (InitSilent may follow).
// The implementation (libopenmpt; the sound through a PulseAudio stream of the player's own,
// or SDL's audio when no PulseAudio server answers) lives in framework/platform.
#pragma once

#include <cstdint>
#include <memory>

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();  // frees the song, then closes the audio device
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  int Init(int mixingRate);                // live: opens the stereo audio device
  int InitOffline(int mixingRate);         // offline: no device, Render pulls the sound
  int InitSilent(int mixingRate, bool retry = false);  // silent: the song runs on the clock
  int Load(const char* path);              // 1 when the module loaded
  void Play();
  // Play from sample frame `sample` on: the song's sound before it is rendered and dropped
  // first (the device plays silence meanwhile), and the position and time go on from there.
  void PlayFrom(int64_t sample);
  void Stop();

  int Row();
  int Order();
  int TimeMs();
  bool HasSong() const;
  // The song runs silent because the device failed or, with InitSilent's `retry`, none
  // opened; false again once a device plays it (checked at each reading).
  bool DeviceLost() const;

  // Offline only: renders `frames` stereo sample frames (interleaved 16-bit) and advances
  // the position by them; the rest of the buffer is silence. Returns the frames of song
  // written: 0 at the song's end, before Play, after Stop, or with no song.
  int Render(int16_t* interleaved, int frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
