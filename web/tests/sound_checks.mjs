// What the browser tests and the playback measurement read from a recording of the page's
// sound, and from the page while it plays.

// Silent gaps in a recording (interleaved 16-bit stereo at 44.1 kHz) while sound plays: runs
// of at least 3 ms of zero samples between louder sound on both sides. Pauses (a hidden
// tab, a mute) are longer than 250 ms and left out. Each gap is its length in ms, with `at`,
// its start in seconds of the recording.
export function dropouts(samples) {
  const frames = samples.length / 2;
  const loud = (from, to) => {
    let sum = 0;
    for (let f = Math.max(0, from); f < Math.min(frames, to); ++f) sum += Math.abs(samples[2 * f]) + Math.abs(samples[2 * f + 1]);
    return sum / Math.max(1, to - from) > 100;
  };
  const gaps = [];
  for (let f = 0; f < frames;) {
    if (samples[2 * f] !== 0 || samples[2 * f + 1] !== 0) { ++f; continue; }
    const start = f;
    while (f < frames && samples[2 * f] === 0 && samples[2 * f + 1] === 0) ++f;
    const ms = (f - start) / 44.1;
    if (ms >= 3 && ms < 250 && f < frames && loud(start - 88, start) && loud(f, f + 88)) {
      gaps.push(Object.assign(Number(ms.toFixed(1)), { at: start / 44100 }));
    }
  }
  return gaps;
}

// Loudest sample of a recording from sample frame `from` on.
export function peak(samples, from) {
  let m = 0;
  for (let i = 2 * from; i < samples.length; ++i) m = Math.max(m, Math.abs(samples[i]));
  return m;
}

// In the page: samples at every animation frame how far the step count lies from the steps
// due at the position heard, the latter taken from the audio clock alone: the sample frames
// heard when sampling began, and the clock since (as the page last read it). window.lag holds
// { n, worst, over } (over: samples off by more than one frame).
export const kLagSampler = `(() => {
  window.lag = { n: 0, worst: 0, over: 0 };
  let anchor = null;
  const sample = () => {
    const t = tessarin, clock = t.audioClock();
    if (t.state === 'playing' && t.heardFrames !== undefined && clock && clock.state === 'running' && !t.silent) {
      anchor ??= { time: t.audioTime, frames: t.heardFrames };
      const heard = anchor.frames + (t.audioTime - anchor.time) * t.rate;
      const off = t.steps - (Math.floor(heard * 60 / t.rate) + 1), lag = window.lag;
      ++lag.n;
      if (Math.abs(off) > Math.abs(lag.worst)) lag.worst = off;
      if (Math.abs(off) > 1) ++lag.over;
    }
    if (t.state !== 'ended') requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
})()`;
