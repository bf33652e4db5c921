// The song map and the resolution of ranges and stills against it.
#include "demo/lockstep.h"

#include <vector>

#include "framework/module_renderer.h"

namespace {

// A bound for songs that never end (the player plays each song once, so this is only a
// guard): one hour.
constexpr int kMaxSeconds = 3600;

// First frame at or after `from` whose position is at or after `pos`; -1 when none.
int FirstFrameAt(const SongMap& map, MusicPos pos, int from) {
  for (int n = from; n < map.Frames(); ++n) {
    if (map.positions[n] >= pos) return n;
  }
  return -1;
}

std::string NeverReached(const SongMap& map, const char* what, MusicPos pos) {
  std::string last = map.positions.empty() ? "00:00" : FormatMusicPos(map.positions.back());
  return std::string(what) + " " + FormatMusicPos(pos) +
         ": the song never gets there (its last position is " + last + ")";
}

}  // namespace

int BuildSongMap(const char* musicPath, int rate, int fps, SongMap& map, std::string& error) {
  ModuleRenderer song;
  if (!song.Load(musicPath, 0)) {
    error = std::string("cannot load the song \"") + musicPath +
            "\" (build the assets target, or run from the folder holding music/ and data/)";
    return 0;
  }
  song.Play(rate);
  map.positions.clear();
  std::vector<int16_t> buffer(2 * static_cast<size_t>(FrameSampleCount(0, rate, fps) + 1));
  for (int64_t n = 0; n < int64_t(kMaxSeconds) * fps; ++n) {
    MusicPos pos{song.Order(), song.Row()};
    const int frames = FrameSampleCount(n, rate, fps);
    if (song.Render(buffer.data(), frames, frames) == 0) break;
    map.positions.push_back(pos);
  }
  return 1;
}

int ResolveRange(const SongMap& map, const RangeRequest& request, FrameRange& range,
                 std::string& error) {
  FrameRange r;
  if (request.hasFrom) {
    r.first = FirstFrameAt(map, request.from, 0);
    if (r.first < 0) {
      error = NeverReached(map, "--from", request.from);
      return 0;
    }
  }
  if (request.hasTo) {
    r.end = FirstFrameAt(map, request.to, r.first);
    if (r.end < 0) {
      error = NeverReached(map, "--to", request.to);
      return 0;
    }
  } else if (request.frames > 0) {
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
  frames = result;
  return 1;
}
