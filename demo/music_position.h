// MusicPosition: where the song stands, as the sequencer reads it once per frame: the row
// within the pattern, the position in the order list and milliseconds of playing time.
// All three are 0 while no song plays.
//
// The demo reads its own live MusicPlayer through PlayerPosition; headless runs hand the
// sequencer another source (a script in tests, the offline renderer in HeadlessDemo
// through RenderedPosition), so the frame loop itself never changes.
//
// MusicPos is a point of the song, order and row, as the command lines write it ("O:R").
#pragma once

#include <string>

#include "framework/module_renderer.h"
#include "framework/music_player.h"

// A song position, written "order:row" on a command line.
struct MusicPos {
  int order = 0;
  int row = 0;
};

inline bool operator<(MusicPos a, MusicPos b) {
  return a.order != b.order ? a.order < b.order : a.row < b.row;
}
inline bool operator==(MusicPos a, MusicPos b) { return a.order == b.order && a.row == b.row; }
inline bool operator>=(MusicPos a, MusicPos b) { return !(a < b); }

// "order:row", each a decimal number 0..255. Returns 1 and fills `pos`, or 0.
int ParseMusicPos(const std::string& text, MusicPos& pos);

// "O:R" with at least two digits each, for messages and file names.
std::string FormatMusicPos(MusicPos pos);

class MusicPosition {
 public:
  virtual int Row() = 0;
  virtual int Order() = 0;
  virtual int TimeMs() = 0;
  virtual bool HasSong() = 0;

 protected:
  ~MusicPosition() = default;  // never destroyed through this interface
};

// The position of a song: a MusicPlayer, live or offline, or a ModuleRenderer.
template <typename Song>
class SongPosition final : public MusicPosition {
 public:
  explicit SongPosition(Song& playing) : song(playing) {}
  int Row() override { return song.Row(); }
  int Order() override { return song.Order(); }
  int TimeMs() override { return song.TimeMs(); }
  bool HasSong() override { return song.HasSong(); }

  Song& song;
};

using PlayerPosition = SongPosition<MusicPlayer>;
using RenderedPosition = SongPosition<ModuleRenderer>;
