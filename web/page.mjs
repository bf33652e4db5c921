// The page around the demo: the start form in place of the settings dialog (it loads every
// file while it shows, with a bar in bytes), the live run, and two test modes.
//
// The live run plays the song in an AudioWorklet and steps the demo at 60 a second from the
// audio clock: step n is due once the sound heard has reached the start of step n's span of
// song, as in a capture, so picture and sound agree within a frame whatever the animation
// frames do (a hidden tab, a stall). Stepping starts when the first block of song is heard.
// Without any sound output the song is rendered offline in step with the frames, silently,
// and the steps follow performance.now(). index.html#at=O:R starts at order O, row R: the
// frames before it run headless, as ?still does, and the song starts at that row.
//
// Test modes, without sound, with the song rendered offline in step with the frames as the
// capture tool does:
//   ?still=O:R  draws the first frame at or after order O, row R and sets the title to
//               "ready" ("error: ..." when it cannot).
//   ?bench      the whole demo, timing every frame; a table of each scene's mean and worst
//               frame cost, title "ready".
// window.tessarin holds the state for the browser tests.
import { Song } from './song.mjs';

const kStepsPerSecond = 60;
const kWidth = 320, kHeight = 240;
const kOfflineRate = 44100;   // the capture tool's mixing rate
const kMaxCatchUp = 4;        // steps per animation frame at most; beyond, steps are skipped
const kOfflineBlock = 2048;   // sample frames of one offline render, more than one step's
const kSoundStartMs = 3000;   // the audio clock stands this long after the song started: no sound output
const kSongStartMs = 10000;   // the clock runs, but the song is not heard after this long: it fails

const $ = id => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const context2d = canvas.getContext('2d');

const status = window.tessarin = {
  state: 'start',  // start, loading, playing, ended, ready (test modes), error
  order: 0, row: 0, timeMs: 0, audioTime: 0, steps: 0, scene: 8, message: null, bench: null,
  loaded: 0, total: 0, nodes: 0, silent: false, muted: false, link: null, first: null,
  latency: 0, devicePixels: null, scale: 0,
};

// The audio clock as it stands now, or null before the first run.
status.audioClock = () => audio && { state: audio.context.state, time: audio.context.currentTime };

function fail(text) {
  status.state = 'error';
  status.message = text;
  document.title = 'error: ' + text;
  console.error(text);
}

// A file the page cannot do without did not come: the error page names it.
class LoadError extends Error {}
function showError(text) {
  status.state = 'error';
  status.message = text;
  for (const id of ['start', 'end', 'stage']) $(id).hidden = true;
  $('error-text').textContent = text;
  $('error').hidden = false;
  document.title = 'error: ' + text;
}

// ---- Loading ----------------------------------------------------------------------------

// Every file the page loads, fetched once while the start page shows. files.json (written
// by the build) lists them with their sizes, for the bar. The demo's files and the song are
// kept; the worklet's scripts are fetched for the cache, and to find out early that they
// are there.
const files = {};
const kKept = ['tessarin.js', 'tessarin.wasm', 'tessarin.data', 'music.xm'];

async function fetchFile(name, onBytes) {
  let response;
  try {
    response = await fetch(name);
  } catch (e) {
    throw new LoadError(`Could not load ${name} (no answer from the server).`);
  }
  if (!response.ok) throw new LoadError(`Could not load ${name} (HTTP ${response.status}).`);
  const chunks = [];
  let length = 0;
  try {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      onBytes(value.length);
    }
  } catch (e) {
    throw new LoadError(`Could not load ${name} (the transfer broke off).`);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.length;
  }
  return bytes.buffer;
}

// Defines createTessarin from the fetched tessarin.js.
function runScript(bytes) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => {
      URL.revokeObjectURL(url);
      if (typeof createTessarin === 'function') resolve();
      else reject(new LoadError('Could not load tessarin.js (it does not define the demo).'));
    };
    script.onerror = () => reject(new LoadError('Could not load tessarin.js (it does not run).'));
    document.head.appendChild(script);
  });
}

async function loadFiles(onProgress) {
  const list = JSON.parse(new TextDecoder().decode(await fetchFile('files.json', () => {})));
  status.total = list.reduce((sum, f) => sum + f.size, 0);
  status.loaded = 0;
  onProgress();
  await Promise.all(list.map(async ({ name }) => {
    const bytes = await fetchFile(name, n => {
      status.loaded += n;
      onProgress();
    });
    if (kKept.includes(name)) files[name] = bytes;
  }));
  for (const name of kKept) {
    if (!files[name]) throw new LoadError(`Could not load ${name} (files.json does not list it).`);
  }
  await runScript(files['tessarin.js']);
}

function showProgress() {
  const mb = n => (n / 1e6).toFixed(1);
  $('progress').value = status.total ? status.loaded / status.total : 0;
  $('progress-text').textContent = `Loading ${mb(status.loaded)} of ${mb(status.total)} MB`;
}

// A fresh demo instance: every run starts from the program-start state.
async function loadDemo() {
  let failure = null;
  const demo = await createTessarin({
    wasmBinary: files['tessarin.wasm'],
    getPreloadedPackage: () => files['tessarin.data'],
    onAbort: what => { failure = what; },
    printErr: text => console.warn(text),
  }).catch(e => { throw new Error(failure ? String(failure) : e.message); });
  demo._TessarinStart();
  return demo;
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

// ---- Scaling ----------------------------------------------------------------------------

// The largest whole scale in device pixels that fits the stage, placed on whole device
// pixels, so every source pixel covers the same square of device pixels at any display
// scaling. Where the browser reports the canvas's size in device pixels, a size the layout
// rounded otherwise is corrected.
let correction = 0;
function fitCanvas() {
  if (stage.hidden) return;
  const dpr = window.devicePixelRatio || 1;
  const width = Math.round(stage.clientWidth * dpr), height = Math.round(stage.clientHeight * dpr);
  const scale = Math.max(1, Math.floor(Math.min(width / kWidth, height / kHeight)));
  status.scale = scale;
  canvas.style.width = (kWidth * scale + correction) / dpr + 'px';
  canvas.style.height = (kHeight * scale + correction) / dpr + 'px';
  canvas.style.left = Math.max(0, Math.floor((width - kWidth * scale) / 2)) / dpr + 'px';
  canvas.style.top = Math.max(0, Math.floor((height - kHeight * scale) / 2)) / dpr + 'px';
}
window.addEventListener('resize', fitCanvas);
try {
  new ResizeObserver(entries => {
    const box = entries[entries.length - 1].devicePixelContentBoxSize?.[0];
    if (!box) return;
    status.devicePixels = [box.inlineSize, box.blockSize];
    const off = kWidth * status.scale - box.inlineSize;
    if (off !== 0 && Math.abs(off) < 2 && correction === 0) {
      correction = off;
      fitCanvas();
    }
  }).observe(canvas, { box: 'device-pixel-content-box' });
} catch { /* the browser does not report device pixels: the layout's rounding stands */ }

function showStage() {
  for (const id of ['start', 'end', 'error']) $(id).hidden = true;
  stage.hidden = false;
  fitCanvas();
}

// ---- Offline song -----------------------------------------------------------------------

// The song rendered in step with the frames, as the capture tool renders it: next() gives
// the position at the start of the next step's span of song and renders that span. The song
// runs one sample frame ahead of the spans, so its position is the row playing at the next
// span's first sample (a row starting exactly there included).
async function offlineSong() {
  const { default: libopenmpt } = await import('./libopenmpt.worklet.js');
  const song = new Song(await libopenmpt(), files['music.xm'], kOfflineBlock);
  if (!song.ok) throw new Error('music.xm does not load');
  song.render(kOfflineRate, 1);
  return {
    song, n: 0, start: 0, songEnded: false,
    next(demo) {
      const played = Math.min(this.start, song.framesRendered);
      const p = { order: song.order(), row: song.row(), timeMs: Math.floor(played * 1000 / kOfflineRate),
                  songEnded: this.songEnded };
      if (!this.songEnded) {
        const count = demo._TessarinStepSamples(this.n, kOfflineRate);
        this.songEnded = song.framesRendered <= this.start;  // this span holds none of the song
        song.render(kOfflineRate, count);
        this.start += count;
      }
      ++this.n;
      return p;
    },
    destroy() { song.destroy(); },
  };
}

function reached(p, order, row) { return p.order > order || (p.order === order && p.row >= row); }

// Runs the demo headless from its start to the first step at or after order:row and draws
// that step. Returns null when done, else what went wrong.
function runTo(demo, offline, order, row) {
  for (;;) {
    const n = offline.n;
    const p = offline.next(demo);
    if (p.songEnded) return `the song never gets to ${order}:${row}`;
    const there = reached(p, order, row);
    if (!demo._TessarinStep(n, p.order, p.row, p.timeMs) && !there) return `the demo ended before ${order}:${row}`;
    if (there) {
      Object.assign(status, { order: p.order, row: p.row, timeMs: p.timeMs });
      return null;
    }
  }
}

function parsePosition(text) {
  const match = /^(\d{1,3}):(\d{1,3})$/.exec(text);
  return match && { order: Number(match[1]), row: Number(match[2]) };
}

// ---- Live run ---------------------------------------------------------------------------

let audio = null;  // { context, rate, master, nodes, worklet }, kept across runs at one rate
let live = null;   // the running demo
let lastSettings = null;
let muted = false;

function audioFor(rate) {
  if (audio && audio.rate !== rate) {
    stopNodes(audio);
    audio.context.close();
    audio = null;
  }
  if (!audio) {
    const context = new AudioContext({ sampleRate: rate, latencyHint: 'playback' });
    const master = new GainNode(context, { gain: muted ? 0 : 1 });
    master.connect(context.destination);
    audio = { context, rate, master, nodes: new Set(), worklet: null };
  }
  audio.context.resume().catch(() => {});  // inside the user's gesture
  return audio;
}

// Silences and lets go of every song node of the context, of whatever run.
function stopNodes(a) {
  for (const node of a.nodes) {
    node.port.onmessage = null;
    node.port.postMessage({ stop: true });
    node.disconnect();
  }
  a.nodes.clear();
  status.nodes = 0;
}

// Frees what the run holds. Safe at any point of its start.
function release(run) {
  if (run.demo) run.demo._TessarinFinish();
  run.demo = null;
  if (run.audio) stopNodes(run.audio);
  run.node = null;
  if (run.offline) run.offline.destroy();
  run.offline = null;
}

// Starts the song in a new worklet node, connected once it has loaded (unless the run has
// been stopped meanwhile). Returns false when stopped.
async function startSong(run) {
  const a = run.audio;
  if (!a.worklet) {
    a.worklet = a.context.audioWorklet.addModule('audio_worklet.js');
    a.worklet.catch(() => { a.worklet = null; });
  }
  try {
    await a.worklet;
  } catch (e) {
    throw new Error(`the music player (audio_worklet.js) does not start: ${e.message || e}`);
  }
  if (run.over) return false;
  const node = new AudioWorkletNode(a.context, 'tessarin-song',
                                    { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
  run.node = node;
  a.nodes.add(node);
  status.nodes = a.nodes.size;
  const loaded = new Promise(resolve => { node.port.onmessage = e => resolve(e.data.loaded); });
  const bytes = files['music.xm'].slice(0);
  node.port.postMessage({ song: bytes, ...run.settings.at }, [bytes]);
  const ok = await Promise.race([loaded, run.stopped]);
  if (run.over) return false;
  if (!ok) throw new Error('music.xm does not load');
  node.port.onmessage = e => {
    const d = e.data;
    if (d.ended) {
      run.songEnded = true;
      return;
    }
    for (let i = 0; i < d.length; i += 4) {
      run.reports.push({ order: d[i], row: d[i + 1], frames: d[i + 2], time: d[i + 3] });
    }
  };
  node.connect(a.master);
  run.soundFrom = performance.now();
  run.clockFrom = a.context.currentTime;
  return true;
}

// Firefox's outputLatency (and getOutputTimestamp, which uses it) can deadlock the page when
// read while the audio stream starts; there the position heard is taken without it.
const kReadOutputLatency = !/\bFirefox\//.test(navigator.userAgent);

// The position heard now (with the sample frames of song heard), or null before the first
// block is heard.
function heardPosition(run) {
  const context = run.audio.context;
  const latency = (context.baseLatency || 0) + (kReadOutputLatency ? context.outputLatency || 0 : 0);
  const now = context.currentTime - latency;
  status.latency = latency;
  status.audioTime = now;
  status.rate = context.sampleRate;
  const reports = run.reports;
  while (reports.length > 1 && reports[1].time <= now) reports.shift();
  const block = reports[0];
  if (!block || (block.time > now && !run.heard)) return null;
  if (!run.heard) status.first = { time: block.time, frames: block.frames };
  run.heard = true;  // from here on a later block (after a rise of the latency) counts back
  status.blockAge = now - block.time;  // how old the newest report heard is
  const rate = context.sampleRate;
  let into = (now - block.time) * rate;  // reports come a few times a frame: time goes on
  if (run.songEnded && reports.length === 1) into = Math.min(into, 256);  // holds at the end
  const frames = block.frames + into;
  status.heardFrames = frames;
  return { order: block.order, row: block.row, timeMs: Math.floor(frames * 1000 / rate), frames };
}

async function startLive(settings) {
  lastSettings = settings;
  if (live) stopLive(live, 'Stopped.');
  showStage();
  const run = { settings, over: false, demo: null, node: null, audio: null, offline: null,
                reports: [], songEnded: false, heard: false, steps: 0, silent: false, soundFrom: null,
                t0: 0, baseStep: 0, leavingFullscreen: false, position: null };
  run.stopped = new Promise(resolve => { run.onStop = resolve; });
  live = run;
  // Fullscreen and the sound need the user's gesture, so they come before the first await.
  if (settings.fullscreen) stage.requestFullscreen().catch(() => {});
  try {
    run.audio = audioFor(settings.rate);
  } catch {
    run.audio = null;  // no sound at all here: the run goes on in silence
  }
  Object.assign(status, { state: 'loading', steps: 0, silent: false, first: null, link: null, heardFrames: undefined,
                          order: 0, row: 0, timeMs: 0 });
  setStatusLine('');
  try {
    run.demo = await loadDemo();
    if (run.over) return release(run);
    if (settings.at) {
      // The frames before the position, headless, as ?still runs them.
      run.offline = await offlineSong();
      if (run.over) return release(run);
      const problem = runTo(run.demo, run.offline, settings.at.order, settings.at.row);
      if (problem) throw new Error(problem);
      run.steps = run.offline.n;
      present(run.demo);
      status.steps = run.steps;
      status.scene = run.demo._TessarinScene();
      // The song starts at the row that step is drawn at.
      settings = run.settings = { ...settings, at: { order: status.order, row: status.row } };
    }
    if (!run.audio || !await startSong(run)) {
      if (run.over) return release(run);
      await goSilent(run);
      if (run.over) return release(run);
    }
  } catch (e) {
    stopLive(run, 'The demo could not start: ' + e.message);
    return;
  }
  requestAnimationFrame(() => frameLoop(run));
}

// No sound output: the song is rendered offline in step with the frames, and the steps
// follow the page's clock.
async function goSilent(run) {
  if (run.audio) stopNodes(run.audio);
  run.node = null;
  run.soundFrom = null;
  if (!run.offline) run.offline = await offlineSong();
  if (run.over) return;
  run.silent = status.silent = true;
  setStatusLine('No sound output could be opened: the demo plays in silence.');
  while (run.offline.n < run.steps) run.offline.next(run.demo);
  rebase(run);
}

function rebase(run) {
  run.t0 = performance.now();
  run.baseStep = run.steps;
}

function frameLoop(run) {
  if (run.over || document.hidden) return;  // visibilitychange starts it again
  const demo = run.demo;
  let due, position = null;
  if (run.silent) {
    due = run.baseStep + Math.floor((performance.now() - run.t0) * kStepsPerSecond / 1000) + 1;
  } else {
    if (run.soundFrom === null) return;  // going silent: frameLoop starts again after
    position = heardPosition(run);
    if (!position) {
      const waited = performance.now() - run.soundFrom;
      const context = run.audio.context;
      if (waited > kSoundStartMs && (context.state !== 'running' || context.currentTime === run.clockFrom)) {
        goSilent(run).then(() => frameLoop(run), e => stopLive(run, 'The demo could not start: ' + e.message));
      } else if (waited > kSongStartMs) {
        stopLive(run, 'The music does not start playing.');
      } else {
        requestAnimationFrame(() => frameLoop(run));
      }
      return;
    }
    due = Math.floor(position.frames * kStepsPerSecond / run.audio.context.sampleRate) + 1;
  }
  status.state = 'playing';
  if (due - run.steps > kMaxCatchUp) run.steps = due - 1;  // far behind: skip, keep the pace
  if (run.silent) while (run.offline.n < run.steps) run.offline.next(demo);
  let going = 1;
  const ran = run.steps < due;
  while (run.steps < due && going) {
    const p = run.silent ? run.offline.next(demo) : position;
    going = demo._TessarinStep(run.steps, p.order, p.row, p.timeMs);
    run.position = p;
    ++run.steps;
  }
  if (ran) present(demo);
  const p = run.position || position;
  if (p) Object.assign(status, { order: p.order, row: p.row, timeMs: p.timeMs });
  Object.assign(status, { steps: run.steps, scene: demo._TessarinScene() });
  if (!going) {
    const message = demo._TessarinMessage();
    stopLive(run, message ? demo.UTF8ToString(message) : 'The demo has ended.');
    return;
  }
  requestAnimationFrame(() => frameLoop(run));
}

function stopLive(run, text) {
  if (run.over) return;
  run.over = true;
  run.onStop(false);
  lastPosition = run.position && { order: run.position.order, row: run.position.row };
  release(run);
  if (live === run) live = null;
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  status.state = 'ended';
  stage.hidden = true;
  $('end-text').textContent = text;
  $('link').hidden = !lastPosition;
  $('end').hidden = false;
  $('again').focus();
}

function setStatusLine(text) { $('status').textContent = text; }

// ---- Keys and controls ------------------------------------------------------------------

function toggleFullscreen() {
  if (document.fullscreenElement) {
    if (live) live.leavingFullscreen = true;
    document.exitFullscreen().catch(() => {});
  } else {
    stage.requestFullscreen().catch(() => {});
  }
}

function toggleMute() {
  muted = status.muted = !muted;
  if (audio) audio.master.gain.value = muted ? 0 : 1;
  setStatusLine(muted ? 'Muted (M: sound on)' : '');
}

// The page's address that starts at `position` (order, row).
let lastPosition = null;
function copyLink(position) {
  if (!position) return;
  const link = `${location.href.split('#')[0]}#at=${position.order}:${position.row}`;
  status.link = link;
  const say = text => { if (live || !$('end').hidden) setStatusLine(text); };
  const copying = navigator.clipboard?.writeText(link);
  if (copying) copying.then(() => say('Link copied: ' + link), () => say('Link: ' + link));
  else say('Link: ' + link);
}

// While playing, Escape ends the demo; F or Alt+Enter switches fullscreen; M mutes; L copies
// a link to the moment playing. In fullscreen the browser takes Escape to leave fullscreen, and leaving it
// that way ends the demo as well.
// On the start and end pages Enter starts, wherever the focus is (leaving fullscreen can
// take it away).
document.addEventListener('keydown', e => {
  const run = live;
  if (e.ctrlKey || e.metaKey) return;
  if (!run) {
    if (e.key !== 'Enter' || e.altKey || e.repeat) return;
    if (!$('end').hidden && lastSettings) {
      e.preventDefault();
      startLive(lastSettings);
    } else if (!$('start').hidden && !$('play').disabled) {
      e.preventDefault();
      $('settings').requestSubmit();
    }
    return;
  }
  const key = e.key.toLowerCase();
  if (key === 'escape') {
    stopLive(run, 'Stopped.');
  } else if ((key === 'f' && !e.altKey) || (key === 'enter' && e.altKey)) {
    e.preventDefault();
    toggleFullscreen();
  } else if (key === 'm' && !e.altKey) {
    toggleMute();
  } else if (key === 'l' && !e.altKey) {
    copyLink(run.position);
  }
});
document.addEventListener('fullscreenchange', () => {
  fitCanvas();
  const run = live;
  if (run && document.fullscreenElement) {
    run.inFullscreen = true;
  } else if (run && run.inFullscreen) {
    run.inFullscreen = false;
    if (run.leavingFullscreen) run.leavingFullscreen = false;
    else stopLive(run, 'Stopped.');
  }
  if (!live && !document.fullscreenElement) {
    if (!$('end').hidden) $('again').focus();
    else if (!$('start').hidden) $('play').focus();
  }
});
// A hidden tab stops the sound and the steps; both go on where they were on return.
document.addEventListener('visibilitychange', () => {
  const run = live;
  if (!run || run.over) return;
  if (document.hidden) {
    if (run.audio && !run.silent) run.audio.context.suspend();
  } else {
    if (run.audio && !run.silent) run.audio.context.resume();
    if (run.silent) rebase(run);
    if (run.soundFrom !== null) {
      run.soundFrom = performance.now();
      run.clockFrom = run.audio.context.currentTime;
    }
    requestAnimationFrame(() => frameLoop(run));
  }
});
window.addEventListener('pagehide', () => {
  if (live) stopLive(live, 'Stopped.');
  if (audio) audio.context.close();
});

// The position a link asks for (#at=O:R), or null.
function linkedPosition() {
  const match = /^#at=(.*)$/.exec(location.hash);
  const at = match && parsePosition(decodeURIComponent(match[1]));
  const line = $('at-line');
  line.hidden = !match;
  line.textContent = at ? `Starts at order ${at.order}, row ${at.row}.`
                        : 'The link\'s position is not order:row; the demo starts from its beginning.';
  return at;
}
window.addEventListener('hashchange', linkedPosition);

$('settings').addEventListener('submit', e => {
  e.preventDefault();
  if ($('play').disabled) return;
  const form = e.target;
  startLive({ fullscreen: form.mode.value === 'fullscreen', rate: Number(form.rate.value),
              at: linkedPosition() || undefined });
});
$('again').addEventListener('click', () => startLive(lastSettings));
$('link').addEventListener('click', () => copyLink(lastPosition));

// ---- Test modes -------------------------------------------------------------------------

async function runStill(text) {
  const at = parsePosition(text);
  if (!at) return fail('still=' + text + ': expected order:row');
  showStage();
  const demo = await loadDemo();
  const offline = await offlineSong();
  const problem = runTo(demo, offline, at.order, at.row);
  offline.destroy();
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
  const demo = await loadDemo();
  const offline = await offlineSong();
  for (;;) {
    const p = offline.next(demo);
    if (p.songEnded) break;
    positions.push(p);
  }
  offline.destroy();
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

// ---- Start ------------------------------------------------------------------------------

async function main() {
  if (location.protocol === 'file:') return;  // the page's inline script says why
  const params = new URLSearchParams(location.search);
  const testMode = params.has('still') || params.has('bench');
  if (!testMode) linkedPosition();
  try {
    await loadFiles(testMode ? () => {} : showProgress);
  } catch (e) {
    if (e instanceof LoadError) return showError(e.message);
    return showError(`Could not load the page's files (${e.message}).`);
  }
  if (params.has('still')) {
    await runStill(params.get('still')).catch(e => fail(e.message));
  } else if (params.has('bench')) {
    await runBench().catch(e => fail(e.message));
  } else {
    $('loading').hidden = true;
    $('play').disabled = false;
    $('play').focus();
    status.state = 'start';
    status.ready = true;
  }
}
main();
