// A small DevTools-protocol client for the browser tests: starts Debian's chromium headless
// with the protocol on a pipe (file descriptors 3 and 4, messages ended by a NUL byte) and
// sends commands to one page. No browser is downloaded: `chromium` comes from PATH. Its
// sound goes to `sound`, a private PulseAudio server (browser.mjs).
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BrowserBase } from './browser.mjs';

export class Chromium extends BrowserBase {
  // Starts chromium; `onConsoleError(text)` hears the page's console errors and exceptions.
  constructor(onConsoleError, sound) {
    const profile = mkdtempSync(join(tmpdir(), 'tessarin-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update',
                   '--disable-sync', `--user-data-dir=${profile}`,
                   '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe'];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // root only
    super(spawn('chromium', [...flags, 'about:blank'],
                { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
                  env: { ...process.env, ...sound.env } }), profile, onConsoleError);
    this.sound = sound;
    this.process.on('error', e => { throw new Error(`cannot start chromium: ${e.message}`); });
    this.toBrowser = this.process.stdio[3];
    let buffered = '';
    this.process.stdio[4].on('data', chunk => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        this.dispatch(JSON.parse(buffered.slice(0, end)));
        buffered = buffered.slice(end + 1);
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      this.answer(message.id, message.error?.message, message.result);
      return;
    }
    const p = message.params;
    if (message.method === 'Runtime.consoleAPICalled' && p.type === 'error') {
      this.onConsoleError(p.args.map(a => a.value ?? a.description).join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      this.onConsoleError((p.exceptionDetails.exception?.description ?? p.exceptionDetails.text).replace(/\s+/g, ' '));
    } else if (message.method === 'Log.entryAdded' && p.entry.level === 'error') {
      this.onConsoleError(`${p.entry.text} ${p.entry.url ?? ''}`);
    }
  }

  send(method, params = {}, sessionId = this.session) {
    return this.command(method, sessionId ? { params, sessionId } : { params },
                        text => this.toBrowser.write(text + '\0'));
  }

  // Opens one page (a new tab) and listens to its console.
  async open() {
    await this.sound.ready();
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null);
    this.session = sessionId;
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Page.enable');
  }

  navigate(url) { return this.send('Page.navigate', { url }); }

  // Evaluates `expression` in the page (awaiting a promise) and returns its value.
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate',
                              { expression, awaitPromise: true, returnByValue: true, userGesture: true });
    if (r.exceptionDetails) {
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Opens another tab in front of the page (which is then hidden); resolves with its handle.
  async openTab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    await this.send('Target.activateTarget', { targetId }, null);
    return targetId;
  }

  // Closes that tab: the page is in front again.
  closeTab(targetId) { return this.send('Target.closeTarget', { targetId }, null); }

  // Real key presses: `key` is a WebDriver key ('f', '\uE007' Enter, '\uE00C' Escape), with Alt held if `alt`.
  async pressKey(key, { alt = false } = {}) {
    const named = { '\uE007': ['Enter', 'Enter', 13, '\r'], '\uE00C': ['Escape', 'Escape', 27, ''] }[key];
    const [name, code, keyCode, text] = named ?? [key, `Key${key.toUpperCase()}`, key.toUpperCase().charCodeAt(0), key];
    const event = { key: name, code, windowsVirtualKeyCode: keyCode, modifiers: alt ? 1 : 0 };
    await this.send('Input.dispatchKeyEvent', { type: alt || !text ? 'rawKeyDown' : 'keyDown', ...event,
                                                ...(alt ? {} : { text }) });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  // The page's viewport in CSS pixels and its device-pixel ratio; no arguments: the default.
  setViewport(width, height, devicePixelRatio = 1) {
    if (!width) return this.send('Emulation.clearDeviceMetricsOverride');
    return this.send('Emulation.setDeviceMetricsOverride',
                     { width, height, deviceScaleFactor: devicePixelRatio, mobile: false });
  }

  // A PNG of the viewport in device pixels.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  close() { return this.finish(this.send('Browser.close', {}, null)); }
}
