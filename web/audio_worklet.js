// The song's AudioWorklet processor: renders music.xm with libopenmpt block by block and,
// with every block, tells the page which position of the song that block starts with:
// { order, row, frames (sample frames of song before the block), count (its sample frames),
// time (the context time at which the block plays) }. { ended: true } follows the song's last block.
// The page sends { song: ArrayBuffer } once; until then, and after the end, it is silent.
import libopenmpt from './libopenmpt.worklet.js';
import { Song } from './song.mjs';

const kMaxBlock = 4096;  // sample frames; the Web Audio render quantum is 128
let lib = null;
const ready = libopenmpt().then(instance => { lib = instance; });

class SongProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.song = null;
    this.ended = false;
    this.port.onmessage = event => {
      if (event.data.song) {
        ready.then(() => {
          this.song = new Song(lib, event.data.song, kMaxBlock);
          this.port.postMessage({ loaded: this.song.ok });
        });
      } else if (event.data.stop) {
        this.ended = true;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    if (!this.song || !this.song.ok || this.ended) return !this.ended;
    const frames = Math.min(out[0].length, kMaxBlock);
    const report = { order: this.song.order(), row: this.song.row(),
                     frames: this.song.framesRendered, count: 0, time: currentTime };
    const written = this.song.render(sampleRate, frames);
    if (written === 0) {
      this.ended = true;
      this.song.destroy();
      this.port.postMessage({ ended: true, time: currentTime });
      return false;
    }
    report.count = written;
    const [left, right] = this.song.channels(written);
    out[0].set(left);
    if (out.length > 1) out[1].set(right);
    this.port.postMessage(report);
    return true;
  }
}

registerProcessor('tessarin-song', SongProcessor);
