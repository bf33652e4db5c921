// ModuleRenderer over libopenmpt.
#include "framework/module_renderer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/file_bytes.h"

// Loads a song file into a libopenmpt module and renders it as interleaved 16-bit stereo, noting
// on the timeline the frame at which each new order and row is seen. Load must succeed before Play
// has any effect, and Play sets the rate and zeroes the counters that Render advances. Nothing
// here locks, so callers keep Render apart from Load, Play and Stop on other threads.
struct ModuleRenderer::Module {
  ~Module() { openmpt_module_destroy(handle); }
  openmpt_module* handle;
};

ModuleRenderer::ModuleRenderer() = default;
ModuleRenderer::~ModuleRenderer() = default;

int ModuleRenderer::Load(const char* path, int dither) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return 0;

  openmpt_module* handle = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, nullptr, nullptr, nullptr);
  if (handle == nullptr) return 0;
  openmpt_module_set_repeat_count(handle, 0);  // the song plays once
  // The song ends with its last row: a read stops short there, instead of fading out over
  // the restart position (which the module would then report as its position).
  openmpt_module_ctl_set_text(handle, "play.at_end", "stop");
  if (dither == 0) openmpt_module_ctl_set_integer(handle, "dither", 0);
  // Replaces the earlier song only now, so a failed load leaves it in place.
  module_.reset(new Module{handle});
  playing_ = false;
  started_ = false;
  return 1;
}

void ModuleRenderer::Play(int rate) {
  if (module_ == nullptr) return;
  rate_ = rate;
  rendered_ = 0;
  ended_ = false;
  playing_ = true;
  started_ = true;
  timeline.Reset(rate_);
  // No real position is -1, so the call below marks frame 0 even at order 0, row 0.
  markedOrder_ = markedRow_ = -1;
  MarkPosition();
}

// Halts Render only; the frame count and the timeline stay readable.
void ModuleRenderer::Stop() { playing_ = false; }

bool ModuleRenderer::HasSong() const { return module_ != nullptr; }

int ModuleRenderer::Orders() const {
  return module_ ? openmpt_module_get_num_orders(module_->handle) : 0;
}

int ModuleRenderer::OrderRows(int order) const {
  if (!module_ || order < 0 || order >= Orders()) return 0;
  const int pattern = openmpt_module_get_order_pattern(module_->handle, order);
  // An order entry may be a marker instead of a pattern index; it counts as having no rows.
  if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(module_->handle)) return 0;
  return openmpt_module_get_pattern_num_rows(module_->handle, pattern);
}

int ModuleRenderer::Render(int16_t* out, int frames, int step) {
  int written = 0;
  if (module_ != nullptr && playing_ && !ended_) {
    while (written < frames) {
      // With 1000 frames and a step of 176, five full reads are followed by one of 120.
      const int n = std::min(step, frames - written);
      const int got = static_cast<int>(openmpt_module_read_interleaved_stereo(
          module_->handle, rate_, static_cast<size_t>(n), out + 2 * written));
      written += got;
      rendered_ += got;
      if (got < n) {  // the last row has played; the module now reports its restart
        ended_ = true;
        // The short read is already counted, so this is the song's exact length in frames.
        timeline.End(rendered_);
        break;
      }
      MarkPosition();
    }
  }
  // Also silences the whole block when nothing played, as written is then 0.
  std::memset(out + 2 * written, 0, static_cast<size_t>(frames - written) * 2 * sizeof(int16_t));
  return written;
}

void ModuleRenderer::MarkPosition() {
  const int order = openmpt_module_get_current_order(module_->handle);
  const int row = openmpt_module_get_current_row(module_->handle);
  if (order == markedOrder_ && row == markedRow_) return;
  timeline.Mark(rendered_, order, row);
  markedOrder_ = order;
  markedRow_ = row;
}
