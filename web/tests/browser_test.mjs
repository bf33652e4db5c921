// Browser tests of the web version: serves the built site on 127.0.0.1 (web/serve.py), drives
// headless chromium (over the DevTools protocol) or firefox (over WebDriver BiDi), with the
// sound going to a private PulseAudio null sink that the tests record, and checks
//   - the start page: loads the files with its bar, then Start has the focus; its form
//     scrolls into view in a small window; compressed copies are served encoded;
//   - every file missing (and the page opened as a file) ends on a page naming the file;
//   - Escape at several moments of loading stops everything: no song node left, and the
//     recording silent from shortly after;
//   - a long run (Enter starts it): the step count agrees with the position heard within a
//     frame over 60 s and after hidden-tab returns; the recording has no dropouts; M mutes,
//     L gives a link, F and Alt+Enter switch fullscreen (cursor hidden), Escape stops, and
//     Enter plays again;
//   - #at=O:R: the first frame equals the capture tool's still there, and the steps agree
//     with the sound from there on;
//   - ?still frames equal the capture tool's stills; at a device-pixel ratio of 1.25 every
//     source pixel is the same square of device pixels;
//   - without any sound output the demo plays in silence;
//   - ?bench reports each scene's mean frame cost (the table is printed).
// Usage: node browser_test.mjs SITE_DIR NATIVE_BUILD_DIR [chromium|firefox]
//   NATIVE_BUILD_DIR holds the capture tool and the asset pack (build/release).
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { Firefox } from './bidi.mjs';
import { SoundServer } from './browser.mjs';
import { dropouts, kLagSampler, peak } from './sound_checks.mjs';
import { Chromium } from './cdp.mjs';

// Positions in every scene (scene 7 twice: standing, and turning and zooming).
export const kStills = [
  { pos: '01:00', scene: 0 }, { pos: '04:00', scene: 1 }, { pos: '07:00', scene: 2 },
  { pos: '09:05', scene: 3 }, { pos: '14:10', scene: 4 }, { pos: '17:60', scene: 5 },
  { pos: '20:00', scene: 6 }, { pos: '27:00', scene: 7 }, { pos: '28:16', scene: 7 },
];
const kAt = '09:05';  // where the #at run starts
// The files the page cannot do without; each is taken away in turn.
const kNeeded = ['files.json', 'tessarin.js', 'tessarin.wasm', 'tessarin.data', 'music.xm',
                 'libopenmpt.worklet.js', 'audio_worklet.js', 'page.mjs', 'song.mjs'];
const kRunSeconds = 60;  // the long run's playing time

const [siteArg, nativeDir, browserName = 'chromium'] = process.argv.slice(2);
const siteDir = resolve(siteArg);
const Browser = { chromium: Chromium, firefox: Firefox }[browserName];
if (!Browser) throw new Error(`unknown browser ${browserName}`);
const kEnter = '\uE007', kEscape = '\uE00C';
let passed = 0, failed = 0;
const started = Date.now();

function check(ok, what) {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// Serves `dir` with web/serve.py on a free port; resolves with its base URL.
function serve(dir) {
  const server = spawn('python3', ['-u', new URL('../serve.py', import.meta.url).pathname, dir, '0'],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.stdout.on('data', chunk => {
      const m = /port (\d+)/.exec(chunk.toString());
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
  });
}

// An 8-bit RGB or RGBA PNG (what the capture tool and the browsers write) as RGB bytes.
function decodePng(file) {
  let offset = 8, width = 0, height = 0, channels = 3;
  const idat = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString('latin1', offset + 4, offset + 8);
    const data = file.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) {
        throw new Error('PNG: not 8-bit RGB or RGBA');
      }
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, 3 * i, channels * i, channels * i + 3);
  return { width, height, rgb };
}

// Pixels of RGBA `web` (320 x 240) that differ from RGB `rgb`.
function differing(web, rgb) {
  let n = 0;
  for (let i = 0; i < 320 * 240; ++i) {
    if (web[4 * i] !== rgb[3 * i] || web[4 * i + 1] !== rgb[3 * i + 1] || web[4 * i + 2] !== rgb[3 * i + 2]) ++n;
  }
  return n;
}

// Bytes in the page (a Uint8ClampedArray or Uint8Array expression) as a Buffer.
async function pageBytes(browser, expression) {
  const base64 = await browser.evaluate(`(() => {
    const d = ${expression};
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(base64, 'base64');
}
const canvasRgba = browser =>
  pageBytes(browser, `document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data`);

// The dropout count reads a recording right: a tone with a 12 ms hole has one, the same tone
// with a 1 s pause (as a hidden tab makes) and a fade to silence have none.
{
  const tone = (seconds, hole) => {
    const s = new Int16Array(2 * Math.round(seconds * 44100));
    for (let f = 0; f < s.length / 2; ++f) {
      const t = f / 44100;
      const v = hole(t) ? 0 : Math.round(4000 * Math.sin(2 * Math.PI * 441 * t) + 2000);
      s[2 * f] = s[2 * f + 1] = v;
    }
    return s;
  };
  const found = [tone(2, t => t >= 1 && t < 1.012), tone(3, t => t >= 1 && t < 2), tone(2, t => t >= 1.5)]
    .map(s => dropouts(s).length);
  check(found.join() === '1,0,0', `dropout count on test tones: ${found.join(', ')} (a 12 ms hole, a 1 s pause, an end)`);
}

// The capture tool's stills, as still_OO_RR.png.
const stillsDir = mkdtempSync(join(tmpdir(), 'tessarin-stills-'));
execFileSync('./capture', ['--stills', kStills.map(s => s.pos).join(','), '-o', stillsDir, '-q'],
             { cwd: nativeDir, stdio: 'inherit' });
const still = pos => decodePng(readFileSync(`${stillsDir}/still_${pos.replace(':', '_')}.png`));

// The site served under sub-paths: site/ whole, and lacks-NAME/ without NAME (nor its
// compressed copies), each a folder of links to the built files.
const serveDir = mkdtempSync(join(tmpdir(), 'tessarin-site-'));
for (const without of [null, ...kNeeded]) {
  const dir = join(serveDir, without ? `lacks-${without}` : 'site');
  mkdirSync(dir);
  for (const name of readdirSync(siteDir)) {
    if (!without || (name !== without && !name.startsWith(without + '.'))) symlinkSync(join(siteDir, name), join(dir, name));
  }
}

const errors = [];
const { server, url: root } = await serve(serveDir);
const url = root + 'site/';
const sound = new SoundServer();
const browser = new Browser(text => errors.push(text), sound);
const startPage = async (hash = '') => {
  await browser.navigate(`${url}index.html${hash}`);
  await browser.waitFor(`window.tessarin?.ready === true || document.title.startsWith('error')`, 30);
};
try {
  await browser.open();

  // ---- The start page -----------------------------------------------------------------
  await browser.navigate(url + 'index.html');
  await browser.waitFor(`document.getElementById('progress-text')?.textContent.includes(' of ') === true`, 20);
  await browser.waitFor(`window.tessarin?.ready === true`, 30);
  const page = await browser.evaluate(`({ focus: document.activeElement?.id,
      disabled: document.getElementById('play').disabled, loaded: tessarin.loaded, total: tessarin.total,
      about: document.querySelector('.about').textContent.replace(/\\s+/g, ' '),
      rates: [...document.querySelectorAll('select[name=rate] option')].map(o => o.textContent).join(', ') })`);
  check(errors.length === 0, `start page loads without console errors ${errors.join(' | ')}`);
  check(page.focus === 'play' && !page.disabled && page.total > 5e6 && page.loaded === page.total,
        `start page: ${page.loaded} of ${page.total} bytes loaded, Start enabled and focused (${page.focus})`);
  check(/sound/.test(page.about) && /3 min 38 s/.test(page.about) && /flashing lights/.test(page.about) &&
        page.rates === '16 kHz, 22 kHz, 44 kHz', `start page says: ${page.about} Sound quality: ${page.rates}`);
  await browser.setViewport(320, 200);
  const small = await browser.evaluate(`(() => {
    const play = document.getElementById('play');
    play.scrollIntoView();
    const r = play.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, height: innerHeight };
  })()`);
  check(small.top >= 0 && small.bottom <= small.height,
        `start page in a 320 x 200 window: Start scrolls into view (${small.top.toFixed(0)}-${small.bottom.toFixed(0)} of ${small.height})`);
  await browser.setViewport();
  // The compressed copies, as the server sends them to a browser that takes them.
  const encoded = await browser.evaluate(`fetch('tessarin.data').then(async r => ({
      encoding: r.headers.get('Content-Encoding'), length: (await r.arrayBuffer()).byteLength }))`);
  check(['gzip', 'br'].includes(encoded.encoding) && encoded.length === statSync(join(siteDir, 'tessarin.data')).size,
        `tessarin.data served with Content-Encoding ${encoded.encoding}, ${encoded.length} bytes decoded`);

  // ---- Every file missing -------------------------------------------------------------
  for (const name of kNeeded) {
    await browser.navigate(`${root}lacks-${name}/index.html`);
    let shown = null;
    try {
      await browser.waitFor(`document.title.startsWith('error') && !document.getElementById('error').hidden`, 20);
      shown = await browser.evaluate(`document.getElementById('error-text').textContent`);
    } catch { /* shown stays null */ }
    check(shown !== null && shown.includes(name), `without ${name}: ${shown ?? 'no error page'}`);
  }
  await browser.navigate(`file://${siteDir}/index.html`);
  let asFile = null;
  try {
    await browser.waitFor(`document.title.startsWith('error')`, 10);
    asFile = await browser.evaluate(`document.getElementById('error-text').textContent + ' ' +
                                     document.getElementById('error-help').textContent`);
  } catch { /* asFile stays null */ }
  check(asFile !== null && /as a file/.test(asFile) && /run-web\.sh/.test(asFile),
        `opened as a file: ${asFile?.replace(/\s+/g, ' ') ?? 'no error page'}`);
  errors.length = 0;

  // ---- Escape while loading -----------------------------------------------------------
  await startPage();
  const recording = sound.record();
  for (const ms of [0, 100, 300, 600, 900]) {
    await browser.evaluate(`document.getElementById('play').click()`);
    await sleep(ms);
    await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
    const mark = recording.frames;
    await sleep(1200);
    const after = await browser.evaluate(`({ state: tessarin.state, nodes: tessarin.nodes })`);
    // The recording runs a little behind: what plays 300 ms after Escape is left out.
    const loudest = peak(recording.samples(), mark + 13230);
    check(after.state === 'ended' && after.nodes === 0 && loudest === 0,
          `Escape ${ms} ms after Start: ${after.state}, ${after.nodes} song nodes, ` +
          `loudest sample from 0.3 s after it ${loudest}`);
    await browser.evaluate(`document.getElementById('end').hidden = true, 0`);
  }
  // And once the song plays: sound before Escape, none after.
  await browser.evaluate(`document.getElementById('play').click()`);
  await browser.waitFor(`tessarin.state === 'playing' && tessarin.timeMs > 500`, 30);
  const playingMark = recording.frames;
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
  await sleep(1200);
  const samples = recording.samples();
  const before = peak(samples.subarray(0, 2 * playingMark), playingMark - 22050);
  const after = peak(samples, playingMark + 13230);
  check(before > 0 && after === 0, `Escape while playing: loudest sample ${before} before it, ${after} from 0.3 s after it`);
  await recording.stop();

  // ---- A long run ---------------------------------------------------------------------
  await startPage();
  const refusal = await browser.evaluate(`document.body.requestFullscreen()
      .then(() => document.exitFullscreen().then(() => null), e => e.message || String(e))`);
  const run = sound.record();
  await browser.pressKey(kEnter);
  await browser.waitFor(`tessarin.state === 'playing' && tessarin.timeMs > 0`, 30);
  await browser.evaluate(kLagSampler);
  const first = await browser.evaluate(`({ ...tessarin })`);
  const firstFrame = await canvasRgba(browser);
  await sleep(2500);
  const second = await browser.evaluate(`({ ...tessarin })`);
  const secondFrame = await canvasRgba(browser);
  check(!firstFrame.equals(secondFrame) && second.steps > first.steps,
        `playing: the canvas changes (steps ${first.steps} -> ${second.steps})`);
  const songMs = second.timeMs - first.timeMs;
  const clockMs = (second.audioTime - first.audioTime) * 1000;
  check(second.order * 256 + second.row > first.order * 256 + first.row && Math.abs(clockMs - songMs) < 50,
        `playing: position ${first.order}:${first.row} -> ${second.order}:${second.row}, ` +
        `song ${songMs.toFixed(0)} ms for ${clockMs.toFixed(0)} ms of audio clock`);

  // M mutes and unmutes: the recording is silent between.
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'm' }))`);
  await sleep(400);
  const muteMark = run.frames;
  await sleep(600);
  const mutedPeak = peak(run.samples().subarray(0, 2 * run.frames), muteMark);
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'm' }))`);
  await sleep(800);
  const unmutedMark = run.frames - 13230;
  check(mutedPeak === 0 && peak(run.samples(), unmutedMark) > 0,
        `M mutes (loudest sample ${mutedPeak}) and M again brings the sound back`);

  // L: a link to the moment playing.
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'l' }))`);
  const link = await browser.evaluate(`({ link: tessarin.link, order: tessarin.order, row: tessarin.row })`);
  const linked = /#at=(\d+):(\d+)$/.exec(link.link ?? '');
  check(linked && link.link.startsWith(url) &&
        Math.abs((link.order * 64 + link.row) - (Number(linked[1]) * 64 + Number(linked[2]))) <= 2,
        `L: ${link.link} at ${link.order}:${link.row}`);

  // F and Alt+Enter switch fullscreen, with the cursor hidden there; the demo plays on.
  // (Headless firefox refuses every fullscreen request; there the check is skipped.)
  if (refusal) console.log(`skip F and Alt+Enter: this browser refuses fullscreen (${refusal})`);
  else await browser.pressKey('f');
  await sleep(500);
  const full = await browser.evaluate(`({ element: document.fullscreenElement?.id,
                                         cursor: getComputedStyle(document.getElementById('stage')).cursor })`);
  if (!refusal) await browser.pressKey(kEnter, { alt: true });
  await sleep(500);
  const windowed = await browser.evaluate(`({ element: document.fullscreenElement?.id ?? null, state: tessarin.state })`);
  if (!refusal) {
    check(full.element === 'stage' && full.cursor === 'none' && windowed.element === null && windowed.state === 'playing',
          `F: fullscreen ${full.element}, cursor ${full.cursor}; Alt+Enter: back in the page, ${windowed.state}`);
  }

  // Hidden twice; the steps keep to the sound throughout.
  const hiddenWall = [], hiddenAt = [];
  for (const at of [20, 40]) {
    await browser.waitFor(`tessarin.timeMs > ${at * 1000}`, at + 20);
    hiddenAt.push(run.frames / 44100);
    const tab = await browser.openTab();
    await browser.waitFor(`document.visibilityState === 'hidden'`, 10);
    const hidden = await browser.evaluate(`({ ...tessarin, clock: tessarin.audioClock() })`);
    await sleep(1500);
    const stillHidden = await browser.evaluate(`({ ...tessarin, clock: tessarin.audioClock() })`);
    await browser.closeTab(tab);
    await browser.waitFor(`document.visibilityState === 'visible'`, 10);
    hiddenWall.push({ hidden, stillHidden });
  }
  await browser.waitFor(`tessarin.timeMs > ${kRunSeconds * 1000}`, 40);
  const { hidden, stillHidden } = hiddenWall[0];
  check(stillHidden.steps === hidden.steps && stillHidden.clock.state === 'suspended' &&
        stillHidden.clock.time - hidden.clock.time < 0.5,
        `hidden tab: steps stand at ${hidden.steps}, audio clock ${stillHidden.clock.state} ` +
        `(${((stillHidden.clock.time - hidden.clock.time) * 1000).toFixed(0)} ms on in 1.5 s)`);
  const lag = await browser.evaluate(`window.lag`);
  // Within a frame; a whole Chromium run on three cores once had one frame in 13 000 off by
  // two, so one in a thousand may be, and no more than two.
  check(lag.n > 20 * kRunSeconds && lag.over <= lag.n / 1000 && Math.abs(lag.worst) <= 2,
        `${kRunSeconds} s with two hidden-tab returns: steps against the position heard, worst ${lag.worst} ` +
        `frames over ${lag.n} animation frames, ${lag.over} off by more than one`);
  const gaps = dropouts(run.samples());
  await run.stop();
  // The goal is none; a loaded machine can starve the audio thread now and then (a firefox
  // run beside a chromium one had two), so the check allows three.
  check(gaps.length <= 3, `recording of ${(run.frames / 44100).toFixed(1)} s: ${gaps.length} dropouts` +
        (gaps.length ? ` (${gaps.map(g => `${g.toFixed(1)} ms at ${g.at.toFixed(2)} s`).join(', ')}; ` +
                       `hidden at ${hiddenAt.map(t => t.toFixed(2)).join(' and ')} s)` : ''));

  // In fullscreen, Escape (the browser's: it leaves fullscreen) ends the run; Enter plays again.
  if (!refusal) {
    await browser.pressKey('f');
    await browser.waitFor(`document.fullscreenElement !== null`, 5);
  }
  await browser.pressKey(kEscape);
  await browser.waitFor(`tessarin.state === 'ended'`, 5);
  const end = await browser.evaluate(`({ text: document.getElementById('end-text').textContent, silent: tessarin.silent,
                                         focus: document.activeElement?.id, nodes: tessarin.nodes })`);
  await sleep(300);
  await browser.pressKey(kEnter);
  let again = true;
  try {
    await browser.waitFor(`tessarin.state === 'playing'`, 20);
  } catch {
    again = false;
  }
  again &&= !(await browser.evaluate('tessarin.silent'));
  check(end.text === 'Stopped.' && end.nodes === 0 && again,
        `Escape${refusal ? '' : ' in fullscreen'}: ${end.text} (${end.nodes} song nodes, focus on ${end.focus}); Enter plays again: ${again}`);
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
  check(errors.length === 0, `playing without console errors ${errors.join(' | ')}`);

  // ---- #at=O:R ------------------------------------------------------------------------
  await startPage(`#at=${kAt}`);
  await browser.evaluate(`(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      if (!window.firstFrame) window.firstFrame = new Uint8Array(image.data);
      return put.call(this, image, ...rest);
    };
  })()`);
  await browser.evaluate(`document.getElementById('play').click()`);
  await browser.waitFor(`tessarin.state === 'playing' && tessarin.timeMs > 0`, 60);
  await browser.evaluate(kLagSampler);
  const atFrame = await pageBytes(browser, 'window.firstFrame');
  const atDiff = differing(atFrame, still(kAt).rgb);
  await sleep(3000);
  const atRun = await browser.evaluate(`({ order: tessarin.order, row: tessarin.row, lag: window.lag })`);
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
  check(atDiff === 0 && atRun.lag.n > 100 && Math.abs(atRun.lag.worst) <= 1 && atRun.order >= 9 && atRun.order <= 10,
        `#at=${kAt}: first frame ${atDiff} of 76800 pixels from capture's; 3 s on at ${atRun.order}:${atRun.row}, ` +
        `steps against the position heard worst ${atRun.lag.worst} frames over ${atRun.lag.n}`);

  // ---- Stills -------------------------------------------------------------------------
  for (const { pos, scene } of kStills) {
    await browser.navigate(`${url}index.html?still=${pos}`);
    await browser.waitFor(`document.title === 'ready' || document.title.startsWith('error')`, 120);
    const state = await browser.evaluate(`({ title: document.title, scene: tessarin.scene })`);
    if (state.title !== 'ready' || state.scene !== scene) {
      check(false, `still ${pos}: ${state.title}, scene ${state.scene} (expected ${scene})`);
      continue;
    }
    const n = differing(await canvasRgba(browser), still(pos).rgb);
    check(n === 0, `still ${pos} (scene ${scene}): ${n} of 76800 pixels differ from capture`);
  }
  check(errors.length === 0, `stills without console errors ${errors.join(' | ')}`);

  // At device-pixel ratios of 1.25 and 1.5, every source pixel covers the same square of
  // device pixels: the screenshot is the frame scaled by a whole factor.
  const source = still(kAt).rgb;
  for (const [dpr, scale] of [[1.25, 3], [1.5, 3]]) {
    await browser.setViewport(800, 600, dpr);
    await browser.navigate(`${url}index.html?still=${kAt}`);
    await browser.waitFor(`document.title === 'ready'`, 60);
    await sleep(300);
    const box = await browser.evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left * devicePixelRatio, top: r.top * devicePixelRatio, scale: tessarin.scale, dpr: devicePixelRatio };
    })()`);
    const shot = decodePng(await browser.screenshot());
    const left = Math.round(box.left), top = Math.round(box.top), s = box.scale;
    let off = 0;
    for (let y = 0; y < 240 * s; ++y) {
      for (let x = 0; x < 320 * s; ++x) {
        const o = 3 * ((top + y) * shot.width + left + x), i = 3 * (Math.floor(y / s) * 320 + Math.floor(x / s));
        if (shot.rgb[o] !== source[i] || shot.rgb[o + 1] !== source[i + 1] || shot.rgb[o + 2] !== source[i + 2]) ++off;
      }
    }
    check(box.dpr === dpr && s === scale && off === 0,
          `device-pixel ratio ${box.dpr}: ${s} device pixels a source pixel at (${box.left}, ${box.top}), ` +
          `${off} of ${320 * 240 * s * s} device pixels off the scaled frame (screenshot ${shot.width} x ${shot.height})`);
  }
  await browser.setViewport();

  await browser.navigate(`${url}index.html?bench`);
  await browser.waitFor(`document.title === 'ready' || document.title.startsWith('error')`, 600);
  const bench = await browser.evaluate(`tessarin.bench`);
  check(Array.isArray(bench) && bench.every(s => s.frames > 0 && s.meanMs > 0),
        'bench: every scene has a mean frame cost');
  console.log(await browser.evaluate(`document.getElementById('bench')?.textContent ?? document.title`));
} catch (e) {
  const page = await browser.evaluate(`({ state: tessarin.state, timeMs: tessarin.timeMs, steps: tessarin.steps,
      end: document.getElementById('end-text').textContent, visibility: document.visibilityState })`).catch(() => ({}));
  check(false, `${e.message} (page: ${JSON.stringify(page)})`);
} finally {
  await browser.close();
  await sound.close();
}

// ---- Without any sound output ---------------------------------------------------------
// A browser whose sound server is not there: the demo plays on in silence, stepped by the clock.
const mute = new SoundServer({ enabled: false });
const silentBrowser = new Browser(() => {}, mute);
try {
  await silentBrowser.open();
  await silentBrowser.navigate(url + 'index.html');
  await silentBrowser.waitFor(`window.tessarin?.ready === true`, 30);
  await silentBrowser.evaluate(`document.getElementById('play').click()`);
  await silentBrowser.waitFor(`tessarin.state === 'playing' || tessarin.state === 'ended'`, 30);
  const a = await silentBrowser.evaluate(`({ ...tessarin })`);
  await sleep(2000);
  const b = await silentBrowser.evaluate(`({ ...tessarin, line: document.getElementById('status').textContent })`);
  check(b.state === 'playing' && b.steps - a.steps > 90 && b.timeMs > a.timeMs,
        `without sound output: ${b.state}${b.silent ? ' in silence' : ' with the audio clock'}, ` +
        `steps ${a.steps} -> ${b.steps} in 2 s, song at ${b.timeMs} ms${b.line ? ': ' + b.line : ''}`);
} catch (e) {
  check(false, `without sound output: ${e.message}`);
} finally {
  await silentBrowser.close();
  await mute.close();
  server.kill();
  rmSync(stillsDir, { recursive: true, force: true });
  rmSync(serveDir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
process.exit(failed === 0 ? 0 : 1);
