// The unpacked web bundle in headless chromium: the start page loads without console errors,
// Start plays (the picture changes, the demo steps), and a ?still frame equals the capture
// tool's still pixel for pixel. The bundle is served by the caller, under a sub-path.
// Usage: node web_bundle_test.mjs PAGE_URL NATIVE_BUILD_DIR VERSION
//   PAGE_URL ends in '/'; NATIVE_BUILD_DIR holds the capture tool (build/release).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SoundServer } from '../../web/tests/browser.mjs';
import { Chromium } from '../../web/tests/cdp.mjs';

const [pageUrl, nativeDir, version] = process.argv.slice(2);
const kStill = { pos: '09:05', scene: 3 };
let failed = 0;
function check(ok, what) {
  if (!ok) ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

// The capture tool's still, as RGB bytes (ffmpeg decodes the PNG).
const stillsDir = mkdtempSync(join(tmpdir(), 'tessarin-bundle-stills-'));
execFileSync('./capture', ['--stills', kStill.pos, '-o', stillsDir, '-q'],
             { cwd: nativeDir, stdio: 'pipe' });
const native = execFileSync('ffmpeg', ['-v', 'error', '-i',
  join(stillsDir, `still_${kStill.pos.replace(':', '_')}.png`), '-f', 'rawvideo', '-pix_fmt',
  'rgb24', '-'], { maxBuffer: 1 << 20 });
rmSync(stillsDir, { recursive: true, force: true });

const errors = [];
const sound = new SoundServer();
await sound.ready();
const browser = new Chromium(text => errors.push(text), sound);
try {
  await browser.open();
  await browser.navigate(pageUrl);
  await browser.waitFor(`window.tessarin?.ready === true || document.title.startsWith('error')`, 30);
  check(errors.length === 0, `start page loads without console errors ${errors.join(' | ')}`);
  const footer = await browser.evaluate(`document.body.innerText`);
  check(footer.includes(`Tessarin ${version}`), `the page shows version ${version}`);

  await browser.evaluate(`document.getElementById('play').click()`);
  await browser.waitFor(`tessarin.state === 'playing' && tessarin.steps > 0`, 30);
  const frame = `Array.from(document.getElementById('screen').getContext('2d')
                   .getImageData(0, 0, 320, 240).data.filter((_, i) => i % 97 === 0)).join()`;
  const first = await browser.evaluate(`({ steps: tessarin.steps, frame: ${frame} })`);
  await new Promise(r => setTimeout(r, 2000));
  const second = await browser.evaluate(`({ steps: tessarin.steps, frame: ${frame} })`);
  check(second.steps > first.steps && second.frame !== first.frame,
        `Start plays: steps ${first.steps} -> ${second.steps}, the picture changes`);

  await browser.navigate(`${pageUrl}index.html?still=${kStill.pos}`);
  await browser.waitFor(`document.title === 'ready' || document.title.startsWith('error')`, 120);
  const state = await browser.evaluate(`({ title: document.title, scene: tessarin.scene })`);
  const base64 = await browser.evaluate(`(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  const web = Buffer.from(base64, 'base64');
  let differing = 0;
  for (let i = 0; i < 320 * 240; ++i) {
    if (web[4 * i] !== native[3 * i] || web[4 * i + 1] !== native[3 * i + 1] ||
        web[4 * i + 2] !== native[3 * i + 2]) ++differing;
  }
  check(state.title === 'ready' && state.scene === kStill.scene && differing === 0,
        `still ${kStill.pos}: ${state.title}, scene ${state.scene}, ` +
        `${differing} of 76800 pixels differ from capture`);
  check(errors.length === 0, `no console errors ${errors.join(' | ')}`);
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  await sound.close();
}
process.exit(failed ? 1 : 0);
