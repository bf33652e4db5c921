// A small WebDriver BiDi client for the browser tests: starts Debian's firefox-esr headless
// with a fresh temporary profile, connects to its BiDi WebSocket and sends commands to one
// page. No browser is downloaded: `firefox-esr` comes from PATH. Its sound goes to `sound`,
// a private PulseAudio server (browser.mjs).
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BrowserBase } from './browser.mjs';
import { WebSocketClient } from './websocket.mjs';

// Sound may start without a gesture; nothing is fetched from outside; no first-run pages.
const kPrefs = {
  'media.autoplay.default': 0,
  'media.autoplay.blocking_policy': 0,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'app.normandy.enabled': false,
  'messaging-system.rsexperimentloader.enabled': false,
  'services.settings.server': 'data:,',
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
};

export class Firefox extends BrowserBase {
  // Starts firefox; `onConsoleError(text)` hears the page's console errors and exceptions.
  constructor(onConsoleError, sound) {
    const profile = mkdtempSync(join(tmpdir(), 'tessarin-firefox-'));
    writeFileSync(join(profile, 'user.js'), Object.entries(kPrefs)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join(''));
    super(spawn('firefox-esr', ['--headless', '--no-remote', '--profile', profile,
                                '--remote-debugging-port=0', 'about:blank'],
                { stdio: ['ignore', 'ignore', 'pipe'],
                  env: { ...process.env, ...sound.env } }),
          profile, onConsoleError);
    this.process.on('error', e => { throw new Error(`cannot start firefox: ${e.message}`); });
    this.sound = sound;
    // The port it picked comes on stderr, which is read on (and dropped) after that.
    this.address = new Promise((resolve, reject) => {
      let text = '', found = false;
      this.process.stderr.on('data', chunk => {
        if (found) return;
        text += chunk.toString('utf8');
        const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
        if (m) {
          found = true;
          resolve(m[1]);
        }
      });
      this.process.once('exit', code => reject(new Error(`firefox exited (${code}): ${text}`)));
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      this.answer(message.id, message.type === 'error' && `${message.error}: ${message.message}`,
                  message.result);
    } else if (message.method === 'log.entryAdded' && message.params.level === 'error' &&
               message.params.source.context === this.context) {
      this.onConsoleError(message.params.text);
    }
  }

  send(method, params = {}) {
    return this.command(method, { params }, text => this.socket.send(text));
  }

  // Opens the session on the browser's first tab and listens to its console, once the sound
  // server is up (it takes far less than the browser).
  async open() {
    const address = await this.address;
    await this.sound.ready();
    this.socket = await WebSocketClient.connect(`${address}/session`,
                                                text => this.dispatch(JSON.parse(text)));
    await this.send('session.new', { capabilities: {} });
    const { contexts } = await this.send('browsingContext.getTree', { maxDepth: 0 });
    this.context = contexts[0].context;
    await this.send('session.subscribe', { events: ['log.entryAdded'] });
  }

  navigate(url) {
    return this.send('browsingContext.navigate', { context: this.context, url, wait: 'interactive' });
  }

  // Evaluates `expression` in the page (awaiting a promise) and returns its value, passed as
  // JSON. It runs as if the user had acted (a click in it is a gesture).
  async evaluate(expression) {
    const r = await this.send('script.evaluate', {
      expression: `(async () => JSON.stringify(await (${expression})))()`,
      target: { context: this.context }, awaitPromise: true, userActivation: true });
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.type === 'string' ? JSON.parse(r.result.value) : undefined;
  }

  // Opens another tab in front of the page (which is then hidden); resolves with its handle.
  async openTab() {
    const { context } = await this.send('browsingContext.create', { type: 'tab' });
    await this.send('browsingContext.activate', { context });
    return context;
  }

  // Closes that tab and brings the page to the front again.
  async closeTab(context) {
    await this.send('browsingContext.close', { context });
    await this.send('browsingContext.activate', { context: this.context });
  }

  // Real key presses: `key` is a WebDriver key ('f', '\uE007' Enter, '\uE00C' Escape), with Alt held if `alt`.
  pressKey(key, { alt = false } = {}) {
    const actions = [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }];
    const alted = alt ? [{ type: 'keyDown', value: '\uE00A' }, ...actions, { type: 'keyUp', value: '\uE00A' }] : actions;
    return this.send('input.performActions', { context: this.context,
                                               actions: [{ type: 'key', id: 'keyboard', actions: alted }] });
  }

  // The page's viewport in CSS pixels and its device-pixel ratio; no arguments: the default.
  setViewport(width, height, devicePixelRatio) {
    return this.send('browsingContext.setViewport', {
      context: this.context, viewport: width ? { width, height } : null,
      devicePixelRatio: devicePixelRatio ?? null });
  }

  // A PNG of the viewport in device pixels.
  async screenshot() {
    const { data } = await this.send('browsingContext.captureScreenshot', { context: this.context });
    return Buffer.from(data, 'base64');
  }

  async close() {
    const closing = this.socket ? this.send('browser.close') : Promise.resolve();
    try {
      await this.finish(closing);
    } finally {
      this.socket?.close();
    }
  }
}
