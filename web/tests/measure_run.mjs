// Measures a whole run of the web page as a visitor plays it: serves SITE_DIR, starts the
// demo in headless chromium or firefox with its sound going to a private PulseAudio null
// sink, records that sink for the whole run, hides the tab for 1.5 s at three moments, and
// prints the silent gaps in the recording (dropouts), how far the step count strayed from
// the position heard, and the steps of the whole run. Run it under `taskset -c 0-2` to give
// the browser three cores.
// Usage: node measure_run.mjs SITE_DIR [chromium|firefox]
import { spawn } from 'node:child_process';
import { Firefox } from './bidi.mjs';
import { SoundServer } from './browser.mjs';
import { Chromium } from './cdp.mjs';
import { dropouts, kLagSampler } from './sound_checks.mjs';

const [siteDir, browserName = 'chromium'] = process.argv.slice(2);
const Browser = { chromium: Chromium, firefox: Firefox }[browserName];
if (!Browser) throw new Error(`unknown browser ${browserName}`);

const server = spawn('python3', ['-u', new URL('../serve.py', import.meta.url).pathname, siteDir, '0'],
                     { stdio: ['ignore', 'pipe', 'ignore'] });
const url = await new Promise(resolve => server.stdout.on('data', chunk => {
  const m = /port (\d+)/.exec(chunk.toString());
  if (m) resolve(`http://127.0.0.1:${m[1]}/`);
}));
const sound = new SoundServer();
const browser = new Browser(text => console.log(`console error: ${text}`), sound);
try {
  await browser.open();
  await browser.navigate(url + 'index.html');
  await browser.waitFor(`window.tessarin !== undefined && !document.getElementById('play').disabled`, 60);
  const recording = sound.record();
  await browser.evaluate(`document.getElementById('play').click()`);
  await browser.waitFor(`tessarin.state === 'playing'`, 30);
  await browser.evaluate(kLagSampler);
  for (const seconds of [40, 80, 120]) {
    await browser.waitFor(`tessarin.timeMs > ${seconds * 1000}`, seconds + 30);
    const tab = await browser.openTab();
    await new Promise(r => setTimeout(r, 1500));
    await browser.closeTab(tab);
  }
  await browser.waitFor(`tessarin.state === 'ended'`, 300);
  const end = await browser.evaluate(`({ steps: tessarin.steps, lag: window.lag,
                                         text: document.getElementById('end-text').textContent })`);
  const samples = recording.samples();
  await recording.stop();
  const gaps = dropouts(samples);
  console.log(`${browserName}: ${end.text} after ${end.steps} steps; recording ${(samples.length / 2 / 44100).toFixed(1)} s, ` +
              `${gaps.length} dropouts${gaps.length ? ` (${gaps.reduce((a, b) => a + b, 0).toFixed(1)} ms in all: ` +
              gaps.map(g => `${g} ms at ${g.at.toFixed(2)} s`).join(', ') + ')' : ''}`);
  console.log(`steps against the position heard over ${end.lag.n} animation frames: worst ${end.lag.worst} frames, ` +
              `${end.lag.over} off by more than one`);
} finally {
  await browser.close();
  await sound.close();
  server.kill();
}
