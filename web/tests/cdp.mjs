// A small DevTools-protocol client for the browser tests: starts Debian's chromium headless
// with the protocol on a pipe (file descriptors 3 and 4, messages ended by a NUL byte) and
// sends commands to one page. No browser is downloaded: `chromium` comes from PATH.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export class Browser {
  // Starts chromium; `onConsoleError(text)` hears the page's console errors and exceptions.
  constructor(onConsoleError) {
    this.profile = mkdtempSync(join(tmpdir(), 'tessarin-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update',
                   '--disable-sync', `--user-data-dir=${this.profile}`,
                   '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe'];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // root only
    this.process = spawn('chromium', [...flags, 'about:blank'],
                         { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.process.on('error', e => { throw new Error(`cannot start chromium: ${e.message}`); });
    this.toBrowser = this.process.stdio[3];
    this.nextId = 1;
    this.pending = new Map();
    this.onConsoleError = onConsoleError;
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
      const call = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    const p = message.params;
    if (message.method === 'Runtime.consoleAPICalled' && p.type === 'error') {
      this.onConsoleError(p.args.map(a => a.value ?? a.description).join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      this.onConsoleError(p.exceptionDetails.exception?.description ?? p.exceptionDetails.text);
    } else if (message.method === 'Log.entryAdded' && p.entry.level === 'error') {
      this.onConsoleError(`${p.entry.text} ${p.entry.url ?? ''}`);
    }
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.toBrowser.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  // Opens one page (a new tab) and listens to its console.
  async open() {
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
                              { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Polls `expression` until it is true; fails after `seconds`.
  async waitFor(expression, seconds) {
    const end = Date.now() + seconds * 1000;
    while (!(await this.evaluate(expression))) {
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${expression}`);
      await new Promise(r => setTimeout(r, 50));
    }
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close', {}, null), new Promise(r => setTimeout(r, 3000))]);
    } catch { /* already gone */ }
    if (this.process.exitCode === null && this.process.signalCode === null) {
      const exited = new Promise(r => this.process.once('exit', r));
      this.process.kill();
      await exited;
    }
    // The browser's helper processes may still be writing the profile for a moment.
    for (let attempt = 0; ; ++attempt) {
      try {
        rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch (e) {
        if (attempt === 20) throw e;
        await new Promise(r => setTimeout(r, 100));
      }
    }
  }
}
