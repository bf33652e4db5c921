// Browser tests of the web version: serves the built site on 127.0.0.1, drives headless
// chromium (over the DevTools protocol) or firefox (over WebDriver BiDi) and checks
//   - the start page loads without console errors;
//   - Start begins playback: the canvas changes and the position follows the audio clock;
//   - a hidden tab pauses it, and Escape ends it on the end page;
//   - ?still frames equal the capture tool's stills at the same positions;
//   - ?bench reports each scene's mean frame cost (the table is printed).
// Usage: node browser_test.mjs SITE_DIR NATIVE_BUILD_DIR [chromium|firefox]
//   NATIVE_BUILD_DIR holds the capture tool and the asset pack (build/release).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { Firefox } from './bidi.mjs';
import { Chromium } from './cdp.mjs';

// Positions in scenes 0, 1, 3, 4, 6 and 7 (twice: standing, and turning and zooming).
export const kStills = [
  { pos: '01:00', scene: 0 }, { pos: '04:00', scene: 1 }, { pos: '09:05', scene: 3 },
  { pos: '14:10', scene: 4 }, { pos: '20:00', scene: 6 }, { pos: '27:00', scene: 7 },
  { pos: '28:16', scene: 7 },
];

const [siteDir, nativeDir, browserName = 'chromium'] = process.argv.slice(2);
const Browser = { chromium: Chromium, firefox: Firefox }[browserName];
if (!Browser) throw new Error(`unknown browser ${browserName}`);
let passed = 0, failed = 0;

function check(ok, what) {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

// Serves the site with Python's http.server on a free port; resolves with its base URL.
function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                   '--directory', dir], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.stdout.on('data', chunk => {
      const m = /port (\d+)/.exec(chunk.toString());
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
  });
}

// The RGB bytes of an 8-bit RGB PNG (what the capture tool writes).
function readPngRgb(path) {
  const file = readFileSync(path);
  let offset = 8, width = 0, height = 0;
  const idat = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString('latin1', offset + 4, offset + 8);
    const data = file.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2 || data[12] !== 0) throw new Error(`${path}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  return { width, height, rgb };
}

// The canvas as RGBA bytes.
async function canvasRgba(browser) {
  const base64 = await browser.evaluate(`(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(base64, 'base64');
}

// The capture tool's stills at the same positions, as still_OO_RR.png.
const stillsDir = mkdtempSync(join(tmpdir(), 'tessarin-stills-'));
execFileSync('./capture', ['--stills', kStills.map(s => s.pos).join(','), '-o', stillsDir, '-q'],
             { cwd: nativeDir, stdio: 'inherit' });

const errors = [];
const { server, url } = await serve(siteDir);
const browser = new Browser(text => errors.push(text));
try {
  await browser.open();

  // The start page, then Start.
  await browser.navigate(url + 'index.html');
  await browser.waitFor(`document.readyState === 'complete' && window.tessarin !== undefined`, 20);
  await new Promise(r => setTimeout(r, 300));
  check(errors.length === 0, `start page loads without console errors ${errors.join(' | ')}`);
  await browser.evaluate(`document.getElementById('play').click()`);
  await browser.waitFor(`tessarin.state === 'playing' && tessarin.timeMs > 0`, 30);
  const first = await browser.evaluate(`({ ...tessarin })`);
  const firstFrame = await canvasRgba(browser);
  await new Promise(r => setTimeout(r, 2500));
  const second = await browser.evaluate(`({ ...tessarin })`);
  const secondFrame = await canvasRgba(browser);
  check(!firstFrame.equals(secondFrame) && second.steps > first.steps,
        `playing: the canvas changes (steps ${first.steps} -> ${second.steps})`);
  const songMs = second.timeMs - first.timeMs;
  const clockMs = (second.audioTime - first.audioTime) * 1000;
  // Once playing, the worklet's reports keep up with the audio clock (the position heard
  // comes from a block a few render quanta old, not from a stale one), and the song moves on
  // with the clock. It never runs ahead of it; on a loaded machine the audio thread can miss
  // render quanta, which the clock counts and the song does not, so the song may fall a little
  // behind. A wrong rate or a frozen song is far outside these bounds.
  const lostMs = clockMs - songMs;
  check(second.order * 256 + second.row > first.order * 256 + first.row &&
        lostMs > -20 && lostMs < Math.max(150, 0.1 * clockMs) && second.blockAge < 0.2,
        `playing: position ${first.order}:${first.row} -> ${second.order}:${second.row}, ` +
        `song ${songMs.toFixed(0)} ms for ${clockMs.toFixed(0)} ms of audio clock, ` +
        `reports ${(second.blockAge * 1000).toFixed(1)} ms behind`);

  // Another tab in front hides the page: sound and steps stop, and on return they go on
  // from where they were (the song does not jump by the time away).
  const tab = await browser.openTab();
  await browser.waitFor(`document.visibilityState === 'hidden'`, 10);
  const hidden = await browser.evaluate(`({ ...tessarin, clock: tessarin.audioClock() })`);
  const hiddenWall = Date.now();
  await new Promise(r => setTimeout(r, 1500));
  const stillHidden = await browser.evaluate(`({ ...tessarin, clock: tessarin.audioClock() })`);
  await browser.closeTab(tab);
  await browser.waitFor(`document.visibilityState === 'visible'`, 10);
  await new Promise(r => setTimeout(r, 1000));
  const back = await browser.evaluate(`({ ...tessarin })`);
  const awayMs = Date.now() - hiddenWall;  // 1.5 s hidden, then 1 s back, plus the waits
  // Hidden, the clock stands (it may run on briefly while the suspension takes effect); back,
  // the song has gone on for about the time it was visible, clearly less than the time away.
  const movedMs = back.timeMs - hidden.timeMs;
  check(stillHidden.steps === hidden.steps && stillHidden.clock.state === 'suspended' &&
        stillHidden.clock.time - hidden.clock.time < 0.5 &&
        back.steps > hidden.steps && movedMs > 0 && movedMs < awayMs - 1000,
        `hidden tab: paused at ${hidden.timeMs} ms, audio clock ${stillHidden.clock.state} ` +
        `(${((stillHidden.clock.time - hidden.clock.time) * 1000).toFixed(0)} ms on in 1.5 s), ` +
        `${back.timeMs} ms 1 s after its return (${awayMs} ms away)`);

  // Escape ends the run on the end page.
  await browser.evaluate(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
  const end = await browser.evaluate(`({ state: tessarin.state, shown: !document.getElementById('end').hidden,
                                         text: document.getElementById('end-text').textContent })`);
  check(end.state === 'ended' && end.shown && end.text === 'Stopped.',
        `Escape: ${end.state}, end page ${end.shown ? 'shown' : 'not shown'}: ${end.text}`);
  check(errors.length === 0, `playing without console errors ${errors.join(' | ')}`);

  // Stills against the capture tool's.
  for (const { pos, scene } of kStills) {
    await browser.navigate(`${url}index.html?still=${pos}`);
    await browser.waitFor(`document.title === 'ready' || document.title.startsWith('error')`, 120);
    const state = await browser.evaluate(`({ title: document.title, scene: tessarin.scene })`);
    if (state.title !== 'ready' || state.scene !== scene) {
      check(false, `still ${pos}: ${state.title}, scene ${state.scene} (expected ${scene})`);
      continue;
    }
    const web = await canvasRgba(browser);
    const native = readPngRgb(`${stillsDir}/still_${pos.replace(':', '_')}.png`);
    let differing = 0;
    for (let i = 0; i < 320 * 240; ++i) {
      if (web[4 * i] !== native.rgb[3 * i] || web[4 * i + 1] !== native.rgb[3 * i + 1] ||
          web[4 * i + 2] !== native.rgb[3 * i + 2]) ++differing;
    }
    check(differing === 0, `still ${pos} (scene ${scene}): ${differing} of 76800 pixels differ from capture`);
  }
  check(errors.length === 0, `stills without console errors ${errors.join(' | ')}`);

  await browser.navigate(`${url}index.html?bench`);
  await browser.waitFor(`document.title === 'ready' || document.title.startsWith('error')`, 600);
  const bench = await browser.evaluate(`tessarin.bench`);
  check(Array.isArray(bench) && bench.every(s => s.frames > 0 && s.meanMs > 0),
        'bench: every scene has a mean frame cost');
  console.log(await browser.evaluate(`document.getElementById('bench')?.textContent ?? document.title`));
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  server.kill();
  rmSync(stillsDir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
