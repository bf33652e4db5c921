// The song map and the resolution of ranges and stills against it.
#include "demo/lockstep.h"

#include <algorithm>
#include <vector>

namespace {

// A bound for songs that never end (the player plays each song once, so this is only a
// guard): one hour.
constexpr int kMaxSeconds = 3600;

// An empty map has no last position, so the message then falls back to 00:00.
std::string NeverReached(const SongMap& map, const char* what, MusicPos pos) {
  std::string last = map.positions.empty() ? "00:00" : FormatMusicPos(map.positions.back());
  return std::string(what) + " " + FormatMusicPos(pos) +
         ": the song never gets there (its last position is " + last + ")";
}

}  // namespace

void LockstepSong::Play(int rate) {
  song_.Play(rate);
  start_ = 0;
  // One sample frame is rendered before any span is asked for, so Row() and Order() already name
  // the row of frame 0.
  aheadIsSong_ = song_.Render(ahead_, 1, 1) == 1;
}

int LockstepSong::Render(int16_t* out, int frames) {
  if (frames <= 0) return 0;
  out[0] = ahead_[0];
  out[1] = ahead_[1];
  // The held sample opens the span, so a span of 735 takes 734 new ones from the renderer and
  // counts 1 + 734.
  const int song = aheadIsSong_ ? 1 + song_.Render(out + 2, frames - 1, frames - 1) : 0;
  if (!aheadIsSong_) std::fill(out + 2, out + 2 * frames, int16_t{0});
  // Overwrites ahead_, so it must follow the copy into out; it also moves Row() and Order() on to
  // the next span.
  aheadIsSong_ = song_.Render(ahead_, 1, 1) == 1;
  start_ += frames;
  return song;
}

int LockstepSong::TimeMs() {
  // After the song's end the renderer's count stops at its last sample.
  const int64_t played = std::min(start_, song_.Rendered());
  // 64-bit product: 22050 samples played at rate 44100 give 500 ms.
  return static_cast<int>(played * 1000 / song_.Rate());
}

int FirstFrameAt(const SongMap& map, MusicPos pos, int from) {
  // Scans in playing order, so a row the song skips resolves to the first later position it plays.
  for (int n = from < 0 ? 0 : from; n < map.Frames(); ++n) {
    if (map.positions[n] >= pos) return n;
  }
  return -1;
}

int CheckPosition(const SongMap& map, const char* what, MusicPos pos, std::string& error) {
  if (map.orderRows.empty()) return 1;
  const int orders = static_cast<int>(map.orderRows.size());
  const std::string place = std::string(what) + " " + FormatMusicPos(pos) + ": ";
  // Must come before orderRows is indexed with pos.order.
  if (pos.order >= orders) {
    error = place + "the song has orders 0 to " + std::to_string(orders - 1);
    return 0;
  }
  const int rows = map.orderRows[pos.order];
  if (pos.row >= rows) {
    error = place + "order " + std::to_string(pos.order) +
            (rows > 0 ? " has rows 0 to " + std::to_string(rows - 1) : std::string(" has no rows"));
    return 0;
  }
  return 1;
}

int BuildSongMap(const char* musicPath, int rate, int fps, SongMap& map, std::string& error) {
  ModuleRenderer song;
  if (!song.Load(musicPath, 0)) {
    error = std::string("cannot load the song \"") + musicPath +
            "\" (build the assets target, or run from the folder holding music/ and data/)";
    return 0;
  }
  LockstepSong spans(song);
  spans.Play(rate);
  map.positions.clear();
  map.orderRows.clear();
  for (int order = 0; order < song.Orders(); ++order) map.orderRows.push_back(song.OrderRows(order));
  // Spans differ by at most one sample frame: at rate 22050 and 60 fps, frame 0 has 367 and frame
  // 1 has 368. Hence the + 1, times two channels.
  std::vector<int16_t> buffer(2 * static_cast<size_t>(FrameSampleCount(0, rate, fps) + 1));
  for (int64_t n = 0; n < int64_t(kMaxSeconds) * fps; ++n) {
    // Read before Render, which advances the song to the next span's position.
    MusicPos pos{spans.Order(), spans.Row()};
    if (spans.Render(buffer.data(), FrameSampleCount(n, rate, fps)) == 0) break;
    map.positions.push_back(pos);
  }
  return 1;
}

int ResolveRange(const SongMap& map, const RangeRequest& request, FrameRange& range,
                 std::string& error) {
  // Filled locally, so the caller's range stays unchanged on failure.
  FrameRange r;
  if (request.hasFrom) {
    r.first = FirstFrameAt(map, request.from, 0);
    if (r.first < 0) {
      error = NeverReached(map, "--from", request.from);
      return 0;
    }
  }
  if (request.hasTo) {
    // The search starts at r.first, so a --to that this frame has already reached, such as 03:00
    // after --from 05:00, gives end == first and is refused below as empty.
    r.end = FirstFrameAt(map, request.to, r.first);
    if (r.end < 0) {
      error = NeverReached(map, "--to", request.to);
      return 0;
    }
  } else if (request.frames > 0) {
    // The sum is 64-bit so a huge --frames cannot overflow. With 1000 frames in the map and first
    // 900, a request for 200 fails and reports 100.
    if (int64_t(r.first) + request.frames > map.Frames()) {
      error = "--frames " + std::to_string(request.frames) + ": the song ends " +
              std::to_string(map.Frames() - r.first) + " frames after the first one";
      return 0;
    }
    r.end = r.first + request.frames;
  } else {
    r.end = map.Frames();
  }
  if (r.end <= r.first) {
    error = "bad range: no frame lies between " + FormatMusicPos(request.from) + " and " +
            FormatMusicPos(request.to);
    return 0;
  }
  range = r;
  return 1;
}

int ResolveStills(const SongMap& map, const std::vector<MusicPos>& stills,
                  std::vector<int>& frames, std::string& error) {
  std::vector<int> result;
  for (MusicPos pos : stills) {
    int n = FirstFrameAt(map, pos, 0);
    if (n < 0) {
      error = NeverReached(map, "--stills", pos);
      return 0;
    }
    result.push_back(n);
  }
  // Assigned only once every still has resolved; request order and duplicate frames are kept.
  frames = result;
  return 1;
}
