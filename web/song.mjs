// The song through libopenmpt (chiptune3's WebAssembly build), for the audio worklet and
// for the page's offline runs alike: load a module from bytes, render it, read its position.
// `lib` is the instantiated libopenmpt module. Renders 32-bit float stereo.

export class Song {
  // Loads `bytes` (an ArrayBuffer or Uint8Array of an XM file) to play once. Check `ok`.
  constructor(lib, bytes, maxFrames) {
    this.lib = lib;
    const data = new Uint8Array(bytes);
    const filePtr = lib._malloc(data.length);
    lib.HEAPU8.set(data, filePtr);
    this.module = lib._openmpt_module_create_from_memory(filePtr, data.length, 0, 0, 0);
    lib._free(filePtr);
    this.ok = this.module !== 0;
    this.framesRendered = 0;  // sample frames of song rendered so far
    this.capacity = maxFrames;
    this.left = lib._malloc(4 * maxFrames);
    this.right = lib._malloc(4 * maxFrames);
    if (this.ok) lib._openmpt_module_set_repeat_count(this.module, 0);  // plays once
  }

  // Renders up to `frames` (at most maxFrames) sample frames at `rate` into the song's
  // own buffers and returns how many it wrote: 0 at the song's end.
  render(rate, frames) {
    if (!this.ok) return 0;
    const n = this.lib._openmpt_module_read_float_stereo(this.module, rate, frames, this.left, this.right);
    this.framesRendered += n;
    return n;
  }

  // The rendered samples of the last render, as views on the library's heap.
  channels(n) {
    const heap = this.lib.HEAPF32;
    return [heap.subarray(this.left >> 2, (this.left >> 2) + n),
            heap.subarray(this.right >> 2, (this.right >> 2) + n)];
  }

  // Moves to the start of row `row` of order `order`; the frames rendered then count from
  // the song's start, as if it had played up to there at `rate`.
  seek(order, row, rate) {
    if (!this.ok) return;
    const seconds = this.lib._openmpt_module_set_position_order_row(this.module, order, row);
    this.framesRendered = Math.round(seconds * rate);
  }

  order() { return this.ok ? this.lib._openmpt_module_get_current_order(this.module) : 0; }
  row() { return this.ok ? this.lib._openmpt_module_get_current_row(this.module) : 0; }
  // Milliseconds of song rendered, as the native player counts them.
  timeMs(rate) { return Math.floor(this.framesRendered * 1000 / rate); }

  destroy() {
    if (this.ok) this.lib._openmpt_module_destroy(this.module);
    this.lib._free(this.left);
    this.lib._free(this.right);
    this.ok = false;
  }
}
