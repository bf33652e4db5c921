// EndOwnPulseStreams and PulsePlayback over libpulse's plain main loop: polled with a
// deadline while connecting, run by the stream's thread while playing.
#include "framework/platform/pulse_stream.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs `loop` until `finished` holds or `deadline` passes; false on timeout or when
// `context` failed.
template <typename Finished>
bool RunUntil(pa_mainloop* loop, pa_context* context, Clock::time_point deadline,
              Finished finished) {
  while (!finished()) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // These three calls are one loop iteration taken apart, because pa_mainloop_iterate takes no
    // time limit; prepare takes it in microseconds, so 300 ms left is passed as 300000.
    if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0) {
      return false;
    }
  }
  return true;
}

struct Search {
  const char* name;
  std::vector<uint32_t> found;  // sink input indices
  bool done = false;
};

// libpulse calls this once per sink input and then once more with `eol` set and no info; a
// negative `eol` reports an error and ends the search as well.
void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* user) {
  Search* search = static_cast<Search*>(user);
  if (eol != 0 || info == nullptr) {
    search->done = true;
    return;
  }
  const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME);
  if (pid != nullptr && name != nullptr && std::atoi(pid) == static_cast<int>(getpid()) &&
      std::strcmp(name, search->name) == 0) {
    search->found.push_back(info->index);
  }
}

void OnKilled(pa_context*, int success, void* user) {
  int* ended = static_cast<int*>(user);
  if (success) ++*ended;
}

}  // namespace

int EndOwnPulseStreams(const char* streamName, int timeoutMs) {
  // One deadline covers every step: with 500 ms given, a connection that takes 200 leaves 300 for
  // the listing and all the kills together.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return 0;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "stream closer");
  if (context == nullptr) {
    pa_mainloop_free(loop);
    return 0;
  }
  auto runUntil = [&](auto finished) { return RunUntil(loop, context, deadline, finished); };

  int ended = 0;
  Search search;
  search.name = streamName;
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
      runUntil([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; })) {
    pa_operation* list = pa_context_get_sink_input_info_list(context, OnSinkInput, &search);
    if (list != nullptr) {
      runUntil([&] { return search.done; });
      pa_operation_unref(list);
    }
    for (uint32_t index : search.found) {
      pa_operation* kill = pa_context_kill_sink_input(context, index, OnKilled, &ended);
      if (kill == nullptr) continue;
      // Waits on the operation's state, not on `ended`, because a refused kill completes too
      // without being counted.
      runUntil([&] { return pa_operation_get_state(kill) != PA_OPERATION_RUNNING; });
      pa_operation_unref(kill);
    }
  }
  // Disconnecting here also keeps callbacks of an operation that timed out from reaching `search`
  // and `ended` once they leave scope. The loop goes last, since the context works through its
  // API.
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return ended;
}

struct PulsePlayback::State {
  ~State() {
    // `quit` is set before the wakeup, so the thread finds it once its poll returns. The join
    // comes before the stream and context are touched, because libpulse's plain loop does no
    // locking. The null checks let this clean up after an Open that stopped halfway.
    quit = true;
    if (thread.joinable()) {
      pa_mainloop_wakeup(loop);
      thread.join();
    }
    if (stream != nullptr) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop != nullptr) pa_mainloop_free(loop);
  }

  // The server asks for `bytes`: written in the pieces of its own memory it hands out. What
  // it still holds is the rest of the stream's buffer and the sink's latency.
  static void OnWrite(pa_stream* stream, size_t bytes, void* user) {
    State* self = static_cast<State*>(user);
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
    const size_t target = attr != nullptr ? attr->tlength : bytes;
    int held = target > bytes ? static_cast<int>((target - bytes) / kFrameBytes) : 0;
    if (attr != nullptr && self->asked > attr->tlength) {
      held += static_cast<int>((self->asked - attr->tlength) / kFrameBytes);
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    while (bytes >= kFrameBytes) {
      void* data = nullptr;
      size_t n = bytes;
      if (pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr) return;
      n -= n % kFrameBytes;
      if (n == 0) {
        pa_stream_cancel_write(stream);
        return;
      }
      const int frames = static_cast<int>(n / kFrameBytes);
      self->fill(self->user, static_cast<int16_t*>(data), frames, held);
      if (pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      held += frames;
      bytes -= n;
    }
  }

  void Run() {
    while (!quit && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
    }
    if (!quit) failed = true;
  }

  // The context or the stream has ended without Close: the server went away or dropped us.
  static void OnContextState(pa_context* context, void* user) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<State*>(user)->failed = true;
  }
  static void OnStreamState(pa_stream* stream, void* user) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) static_cast<State*>(user)->failed = true;
  }

  static constexpr size_t kFrameBytes = 2 * sizeof(int16_t);

  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::thread thread;
  std::atomic<bool> quit{false};
  std::atomic<bool> failed{false};
  std::mutex mutex;  // held while Fill runs
  Fill fill = nullptr;
  void* user = nullptr;
  // The tlength asked for: the server answers with the stream's share, the rest is the sink's.
  uint32_t asked = 0;
};

PulsePlayback::PulsePlayback() = default;
PulsePlayback::~PulsePlayback() = default;

int PulsePlayback::Open(const char* streamName, int rate, int blockFrames, Fill fill, void* user,
                        int timeoutMs) {
  Close();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_ptr<State> s(new State);
  s->fill = fill;
  s->user = user;
  s->loop = pa_mainloop_new();
  if (s->loop == nullptr) return 0;
  s->context = pa_context_new(pa_mainloop_get_api(s->loop), "Tessarin");
  if (s->context == nullptr) return 0;
  auto runUntil = [&](auto finished) { return RunUntil(s->loop, s->context, deadline, finished); };
  if (pa_context_connect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !runUntil([&] { return pa_context_get_state(s->context) == PA_CONTEXT_READY; })) {
    return 0;
  }
  const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), 2};
  s->stream = pa_stream_new(s->context, streamName, &format, nullptr);
  if (s->stream == nullptr) return 0;
  pa_stream_set_write_callback(s->stream, &State::OnWrite, s.get());
  // With PA_STREAM_ADJUST_LATENCY, tlength is the whole latency: the server gives the sink
  // (tlength - 2 minreq) / 2 of it and keeps the rest in the stream's buffer. At two blocks
  // the sink got none and ran at its least latency, waking the server every 0.5 ms (6 % of a
  // core); at four it gets one block and sleeps (0.3-0.5 %). Three blocks cost about 0.5 %,
  // a minreq of half a block or less no less than one block.
  const uint32_t block = static_cast<uint32_t>(blockFrames) * State::kFrameBytes;
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = 4 * block;
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = block;
  s->asked = attr.tlength;
  attr.fragsize = static_cast<uint32_t>(-1);
  if (pa_stream_connect_playback(s->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                 nullptr) < 0 ||
      !runUntil([&] {
        const pa_stream_state_t state = pa_stream_get_state(s->stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
      }) ||
      pa_stream_get_state(s->stream) != PA_STREAM_READY) {
    return 0;
  }
  // From here on a failure means the server has gone: watched for the rest of the stream.
  pa_context_set_state_callback(s->context, &State::OnContextState, s.get());
  pa_stream_set_state_callback(s->stream, &State::OnStreamState, s.get());
  State* raw = s.get();
  try {
    s->thread = std::thread([raw] { raw->Run(); });
    pthread_setname_np(s->thread.native_handle(), "audio");
  } catch (const std::system_error&) {
    return 0;
  }
  state_ = std::move(s);
  return 1;
}

// Joins the thread, so it must not be called from Fill, nor with Lock held: the thread could be
// waiting for that mutex and never finish.
void PulsePlayback::Close() { state_.reset(); }

bool PulsePlayback::IsOpen() const { return state_ != nullptr; }

bool PulsePlayback::Failed() const { return state_ != nullptr && state_->failed; }

void PulsePlayback::Lock() {
  if (state_) state_->mutex.lock();
}

void PulsePlayback::Unlock() {
  if (state_) state_->mutex.unlock();
}
