// The song's AudioWorklet processor: renders music.xm with libopenmpt ahead of the output
// into a ring buffer, in chunks, and tells the page a few times a frame which positions of
// the song the chunks that have just begun to play start with. A report is a Float64Array
// of (order, row, frames, time) quadruples: frames is the sample frames of song before the
// chunk (counted from the song's start, also after a seek), time the context time at which
// the chunk plays. { ended: true, time } follows once the song's last sample has played.
// The page sends { song: ArrayBuffer, order?, row? } once (order and row: start there);
// until then it is silent. { stop: true } silences it for good and ends the processor.
import libopenmpt from './libopenmpt.worklet.js';
import { Song } from './song.mjs';

const kChunk = 256;         // sample frames rendered at a time
const kLead = 3072;         // sample frames kept rendered ahead of the output
const kRing = 4096;         // ring capacity in sample frames (more than kLead + kChunk)
const kPostFrames = 256;    // a report goes out once this many sample frames have played
let lib = null;
const ready = libopenmpt().then(instance => { lib = instance; });

class SongProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.song = null;
    this.stopped = false;
    this.ringL = new Float32Array(kRing);
    this.ringR = new Float32Array(kRing);
    this.readAt = 0;        // absolute sample frames taken from the ring
    this.writeAt = 0;       // absolute sample frames put into it
    this.songEnded = false; // the song has rendered its last sample
    this.chunks = [];       // [start in ring frames, order, row, song frames] of chunks not yet playing
    this.pending = [];      // report numbers gathered since the last post
    this.sincePost = 0;
    this.port.onmessage = event => {
      const message = event.data;
      if (message.song) {
        ready.then(() => {
          if (this.stopped) return;
          const song = new Song(lib, message.song, kChunk);
          if (song.ok && message.order !== undefined) song.seek(message.order, message.row, sampleRate);
          this.song = song;
          this.port.postMessage({ loaded: song.ok });
        });
      } else if (message.stop) {
        this.stop();
      }
    };
  }

  stop() {
    this.stopped = true;
    if (this.song) this.song.destroy();
    this.song = null;
  }

  // Renders chunks until the ring holds kLead frames ahead of the output (or the song ends).
  fill() {
    while (!this.songEnded && this.writeAt - this.readAt < kLead) {
      const chunk = [this.writeAt, this.song.order(), this.song.row(), this.song.framesRendered];
      const n = this.song.render(sampleRate, kChunk);
      if (n === 0) {
        this.songEnded = true;
        break;
      }
      const [left, right] = this.song.channels(n);
      const at = this.writeAt % kRing;
      const first = Math.min(n, kRing - at);
      this.ringL.set(left.subarray(0, first), at);
      this.ringR.set(right.subarray(0, first), at);
      if (first < n) {
        this.ringL.set(left.subarray(first), 0);
        this.ringR.set(right.subarray(first), 0);
      }
      this.writeAt += n;
      this.chunks.push(chunk);
    }
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    if (!this.song || !this.song.ok) return true;
    this.fill();
    const out = outputs[0];
    const frames = out[0].length;
    const n = Math.min(frames, this.writeAt - this.readAt);
    // Chunks whose first frame plays in this quantum: note when.
    while (this.chunks.length && this.chunks[0][0] < this.readAt + n) {
      const [start, order, row, songFrames] = this.chunks.shift();
      this.pending.push(order, row, songFrames, currentTime + (start - this.readAt) / sampleRate);
    }
    const at = this.readAt % kRing;
    const first = Math.min(n, kRing - at);
    out[0].set(this.ringL.subarray(at, at + first));
    if (first < n) out[0].set(this.ringL.subarray(0, n - first), first);
    if (out.length > 1) {
      out[1].set(this.ringR.subarray(at, at + first));
      if (first < n) out[1].set(this.ringR.subarray(0, n - first), first);
    }
    this.readAt += n;
    this.sincePost += n;
    const finished = this.songEnded && this.readAt === this.writeAt;
    if (this.pending.length && (this.sincePost >= kPostFrames || finished)) {
      const report = Float64Array.from(this.pending);
      this.pending.length = 0;
      this.sincePost = 0;
      this.port.postMessage(report, [report.buffer]);
    }
    if (finished) {
      this.port.postMessage({ ended: true, time: currentTime + n / sampleRate });
      this.stop();
      return false;
    }
    return true;
  }
}

registerProcessor('tessarin-song', SongProcessor);
