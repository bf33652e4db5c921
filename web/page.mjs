// The page around the demo: the start form in place of the settings dialog, the live run
// (the song in an AudioWorklet, the demo stepped at 60 a second on requestAnimationFrame,
// locked to the position now audible), and two test modes:
//   ?still=O:R  no sound; the song rendered offline in step with the frames, as the capture
//               tool does; draws the first frame at or after order O, row R and sets the
//               title to "ready" ("error: ..." when it cannot).
//   ?bench      the whole demo the same way, timing every frame; a table of each scene's
//               mean and worst frame cost, title "ready".
// window.tessarin holds the state for the browser tests.
import { Song } from './song.mjs';

const kStepsPerSecond = 60;
const kWidth = 320, kHeight = 240;
const kOfflineRate = 44100;   // the capture tool's mixing rate
const kMaxCatchUp = 4;        // steps per animation frame at most; beyond, steps are skipped
const kOfflineBlock = 2048;   // sample frames of one offline render, more than one step's
const kSoundStartMs = 10000;  // the audio clock must have moved this long after Start

const $ = id => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const context2d = canvas.getContext('2d');

const status = window.tessarin = {
  state: 'start',  // start, loading, playing, ended, ready (test modes), error
  order: 0, row: 0, timeMs: 0, audioTime: 0, blockAge: 0, steps: 0, scene: 8, message: null, bench: null,
};

// The audio clock as it stands now, or null before the first run.
status.audioClock = () => audio && { state: audio.context.state, time: audio.context.currentTime };

function fail(text) {
  status.state = 'error';
  status.message = text;
  document.title = 'error: ' + text;
  console.error(text);
}

// A fresh demo instance: every run starts from the program-start state.
async function loadDemo() {
  const demo = await createTessarin();
  demo._TessarinStart();
  return demo;
}

async function fetchSong() {
  const response = await fetch('music.xm');
  if (!response.ok) throw new Error('music.xm: HTTP ' + response.status);
  return response.arrayBuffer();
}

// Draws the demo's newest frame straight from the wasm heap.
let image = null;
function present(demo) {
  const address = demo._TessarinPresent();
  if (!image || image.data.buffer !== demo.HEAPU8.buffer || image.address !== address) {
    image = new ImageData(new Uint8ClampedArray(demo.HEAPU8.buffer, address, kWidth * kHeight * 4),
                          kWidth, kHeight);
    image.address = address;  // the heap view is made again when the heap grows
  }
  context2d.putImageData(image, 0, 0);
}

// The largest whole scale that fits the stage.
function fitCanvas() {
  const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / kWidth,
                                                stage.clientHeight / kHeight)));
  canvas.style.width = kWidth * scale + 'px';
  canvas.style.height = kHeight * scale + 'px';
}
window.addEventListener('resize', fitCanvas);
document.addEventListener('fullscreenchange', fitCanvas);

function showStage() {
  $('start').hidden = true;
  $('end').hidden = true;
  stage.hidden = false;
  fitCanvas();
}

// ---- Live run -------------------------------------------------------------------------

let audio = null;  // { context, rate, worklet (its module loading) }, kept across runs at one rate
let live = null;   // the running demo
let lastSettings = null;

function audioFor(rate) {
  if (audio && audio.rate !== rate) {
    audio.context.close();
    audio = null;
  }
  if (!audio) audio = { context: new AudioContext({ sampleRate: rate }), rate, worklet: null };
  audio.context.resume();  // inside the user's gesture
  return audio;
}

// Starts the song in a new worklet node; resolves once it has loaded.
async function startSong(run, bytes) {
  const { context } = run.audio;
  if (!run.audio.worklet) run.audio.worklet = context.audioWorklet.addModule('audio_worklet.js');
  await run.audio.worklet;
  const node = new AudioWorkletNode(context, 'tessarin-song',
                                    { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
  const loaded = new Promise(resolve => { node.port.onmessage = e => resolve(e.data.loaded); });
  node.port.postMessage({ song: bytes }, [bytes]);
  if (!await loaded) throw new Error('music.xm does not load');
  node.port.onmessage = e => {
    if (e.data.ended) run.songEnded = true;
    else run.reports.push(e.data);
  };
  node.connect(context.destination);
  run.node = node;
}

// Firefox's outputLatency (and getOutputTimestamp, which uses it) can deadlock the page when
// read while the audio stream starts; there the position heard is taken without it.
const kReadOutputLatency = !/\bFirefox\//.test(navigator.userAgent);

// The position heard now: the newest block whose start has reached the speakers.
function audiblePosition(run) {
  const context = run.audio.context;
  const latency = (context.baseLatency || 0) + (kReadOutputLatency ? context.outputLatency || 0 : 0);
  const now = context.currentTime - latency;
  const reports = run.reports;
  while (reports.length > 1 && reports[1].time <= now) reports.shift();
  const block = reports[0];
  status.audioTime = now;
  if (!block || block.time > now) return { order: 0, row: 0, timeMs: 0 };
  status.blockAge = now - block.time;  // how far the newest heard report lies behind
  const rate = context.sampleRate;
  let into = (now - block.time) * rate;  // reports may lag behind the clock: time goes on
  if (run.songEnded && reports.length === 1) into = Math.min(into, block.count);  // holds
  return { order: block.order, row: block.row, timeMs: Math.floor((block.frames + into) * 1000 / rate) };
}

async function startLive(settings) {
  lastSettings = settings;
  showStage();
  // Both need the user's gesture, so they come before the first await.
  if (settings.fullscreen) stage.requestFullscreen().catch(() => {});
  const run = { audio: audioFor(settings.rate), reports: [], songEnded: false, node: null, demo: null,
                fullscreen: settings.fullscreen, t0: null, steps: 0, hiddenAt: null, over: false };
  live = run;
  status.state = 'loading';
  status.steps = 0;
  try {
    const [bytes, demo] = await Promise.all([fetchSong(), loadDemo()]);
    run.demo = demo;
    if (run.over) return;
    await startSong(run, bytes);
  } catch (e) {
    stopLive(run, 'The demo could not start: ' + e.message);
    return;
  }
  if (run.over) return;
  status.state = 'playing';
  requestAnimationFrame(t => frameLoop(run, t));
  // Without any sound output Firefox keeps the context suspended for good, and the song
  // would never move on: say so instead of showing its first frame.
  const clockAtStart = run.audio.context.currentTime;
  setTimeout(() => {
    if (!run.over && run.hiddenAt === null && run.audio.context.currentTime === clockAtStart) {
      stopLive(run, 'No sound output could be opened; the demo runs on its music.');
    }
  }, kSoundStartMs);
}

function frameLoop(run, now) {
  if (run.over || run.hiddenAt !== null) return;
  if (run.t0 === null) run.t0 = now;
  const due = Math.floor((now - run.t0) * kStepsPerSecond / 1000) + 1;  // step 0 runs at t0
  if (due - run.steps > kMaxCatchUp) run.steps = due - 1;  // far behind: skip, keep the pace
  const position = audiblePosition(run);
  let going = 1;
  const ran = run.steps < due;
  while (run.steps < due && going) {
    going = run.demo._TessarinStep(run.steps, position.order, position.row, position.timeMs);
    ++run.steps;
  }
  if (ran) present(run.demo);
  Object.assign(status, position, { steps: run.steps, scene: run.demo._TessarinScene() });
  if (!going) {
    const message = run.demo._TessarinMessage();
    stopLive(run, message ? run.demo.UTF8ToString(message) : 'The demo has ended.');
    return;
  }
  requestAnimationFrame(t => frameLoop(run, t));
}

function stopLive(run, text) {
  if (run.over) return;
  run.over = true;
  if (run.demo) run.demo._TessarinFinish();
  if (run.node) {
    run.node.port.postMessage({ stop: true });
    run.node.disconnect();
  }
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  if (live === run) live = null;
  status.state = 'ended';
  stage.hidden = true;
  $('end-text').textContent = text;
  $('end').hidden = false;
  $('again').focus();
}

// Escape ends the demo; in fullscreen the browser takes Escape to leave fullscreen, and
// leaving it ends the demo as well.
document.addEventListener('keydown', e => {
  if (e.key === 'Escape' && live) stopLive(live, 'Stopped.');
});
document.addEventListener('fullscreenchange', () => {
  if (live && live.fullscreen && !document.fullscreenElement) stopLive(live, 'Stopped.');
});
// A hidden tab stops the sound and the clock; both go on where they were on return.
document.addEventListener('visibilitychange', () => {
  const run = live;
  if (!run || run.over) return;
  if (document.hidden) {
    run.hiddenAt = performance.now();
    run.audio.context.suspend();
  } else if (run.hiddenAt !== null) {
    if (run.t0 !== null) run.t0 += performance.now() - run.hiddenAt;
    run.hiddenAt = null;
    run.audio.context.resume();
    if (status.state === 'playing') requestAnimationFrame(t => frameLoop(run, t));
  }
});
window.addEventListener('pagehide', () => {
  if (live) stopLive(live, 'Stopped.');
  if (audio) audio.context.close();
});

$('settings').addEventListener('submit', e => {
  e.preventDefault();
  const form = e.target;
  startLive({ fullscreen: form.mode.value === 'fullscreen', rate: Number(form.rate.value) });
});
$('again').addEventListener('click', () => startLive(lastSettings));

// ---- Test modes -------------------------------------------------------------------------

// Runs the demo with the song rendered offline, as the capture tool does: step n is drawn
// at the song's position at the start of its audio span. `onStep(n, position)` returns
// false to stop. Resolves with the demo.
async function runOffline(onStep) {
  const [{ default: libopenmpt }, bytes, demo] =
      await Promise.all([import('./libopenmpt.worklet.js'), fetchSong(), loadDemo()]);
  const song = new Song(await libopenmpt(), bytes, kOfflineBlock);
  if (!song.ok) throw new Error('music.xm does not load');
  // The song runs one sample frame ahead of the steps' spans, so its position is the row
  // playing at the next span's first sample (a row starting exactly there included).
  song.render(kOfflineRate, 1);
  let songEnded = false, start = 0;
  for (let n = 0; ; ++n) {
    const played = Math.min(start, song.framesRendered);
    const position = { order: song.order(), row: song.row(),
                       timeMs: Math.floor(played * 1000 / kOfflineRate), songEnded };
    if (!onStep(demo, n, position)) break;
    if (!songEnded) {
      const count = demo._TessarinStepSamples(n, kOfflineRate);
      songEnded = song.framesRendered <= start;  // step n's span holds none of the song
      song.render(kOfflineRate, count);
      start += count;
    }
  }
  song.destroy();
  return demo;
}

async function runStill(text) {
  const match = /^(\d{1,3}):(\d{1,3})$/.exec(text);
  if (!match) return fail('still=' + text + ': expected order:row');
  const order = Number(match[1]), row = Number(match[2]);
  showStage();
  let reached = false, problem = null;
  const demo = await runOffline((demo, n, p) => {
    if (p.songEnded) {
      problem = 'the song never gets to ' + text;
      return false;
    }
    reached = p.order > order || (p.order === order && p.row >= row);
    if (!demo._TessarinStep(n, p.order, p.row, p.timeMs) && !reached) {
      problem = 'the demo ended before ' + text;
      return false;
    }
    return !reached;
  });
  if (problem) return fail(problem);
  status.scene = demo._TessarinScene();
  present(demo);
  status.state = 'ready';
  document.title = 'ready';
}

// The whole demo at the offline song's positions, timing every frame. The song is rendered
// first (its position at every step, as the capture tool's song map holds it), so that
// consecutive timestamps hold nothing but the demo's steps: with the browser's coarse
// timer (without cross-origin isolation 100 µs in Chromium, 1 ms in Firefox; the table
// names it) each scene's mean is then exact to that step over its whole timeline, its worst
// frame only to that step.
async function runBench() {
  const positions = [];
  const demo = await runOffline((demo, n, p) => {
    if (!p.songEnded) positions.push(p);
    return !p.songEnded;
  });
  const scenes = Array.from({ length: 8 }, () => ({ frames: 0, total: 0, worst: 0 }));
  const last = positions[positions.length - 1];
  let going = 1, n = 0;
  const started = performance.now();
  let before = started;
  for (; going; ++n) {
    const p = n < positions.length ? positions[n] : last;  // silence after the song's end
    const scene = demo._TessarinScene();
    going = demo._TessarinStep(n, p.order, p.row, p.timeMs);
    const now = performance.now();
    const cost = now - before;
    before = now;
    const after = demo._TessarinScene();
    if (after === scene && scene < 8) {  // switch frames (loading a scene) are left out
      const s = scenes[scene];
      ++s.frames;
      s.total += cost;
      s.worst = Math.max(s.worst, cost);
    }
  }
  const whole = before - started;
  demo._TessarinFinish();
  status.steps = n;
  status.bench = scenes.map((s, scene) => ({ scene, frames: s.frames,
                                             meanMs: s.frames ? s.total / s.frames : 0,
                                             worstMs: s.worst }));
  const lines = ['scene  frames  mean ms  worst ms'];
  for (const s of status.bench) {
    lines.push(`${String(s.scene).padStart(5)}  ${String(s.frames).padStart(6)}  ` +
               `${s.meanMs.toFixed(3).padStart(7)}  ${s.worstMs.toFixed(3).padStart(8)}`);
  }
  lines.push(`whole demo: ${n} frames drawn in ${(whole / 1000).toFixed(2)} s`);
  const step = timerStepMs();
  lines.push(`timer resolution: ${step >= 1 ? `${+step.toFixed(3)} ms` : `${Math.round(step * 1000)} µs`} (performance.now)`);
  const report = document.createElement('pre');
  report.id = 'bench';
  report.textContent = lines.join('\n');
  document.body.replaceChildren(report);
  console.log(report.textContent);
  status.state = 'ready';
  document.title = 'ready';
}

// The smallest step of performance.now() seen over ten of its changes.
function timerStepMs() {
  let step = Infinity, last = performance.now();
  for (let changes = 0; changes < 10;) {
    const now = performance.now();
    if (now !== last) {
      step = Math.min(step, now - last);
      last = now;
      ++changes;
    }
  }
  return step;
}

const params = new URLSearchParams(location.search);
if (params.has('still')) {
  runStill(params.get('still')).catch(e => fail(e.message));
} else if (params.has('bench')) {
  runBench().catch(e => fail(e.message));
}
