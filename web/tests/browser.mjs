// What both browser clients share: numbered commands and their answers, polling the page,
// and stopping the browser and removing its temporary profile; and the sound server their
// sound goes to.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export class BrowserBase {
  constructor(process, profile, onConsoleError) {
    this.process = process;
    this.profile = profile;
    this.onConsoleError = onConsoleError;
    this.nextId = 1;
    this.pending = new Map();
  }

  // Sends `message` (given the command's id) through `write`; resolves with the answer.
  command(method, message, write) {
    const id = this.nextId++;
    write(JSON.stringify({ id, method, ...message }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  // The answer to command `id`: an error text, or the result.
  answer(id, error, result) {
    const call = this.pending.get(id);
    if (!call) return;
    this.pending.delete(id);
    if (error) call.reject(new Error(`${call.method}: ${error}`));
    else call.resolve(result);
  }

  // Polls `expression` until it is true; fails after `seconds`.
  async waitFor(expression, seconds) {
    const end = Date.now() + seconds * 1000;
    while (!(await this.evaluate(expression))) {
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${expression}`);
      await new Promise(r => setTimeout(r, 50));
    }
  }

  // Ends the browser once `closing` (its own close command) has had 3 s, then removes the profile.
  async finish(closing) {
    try {
      await Promise.race([closing, new Promise(r => setTimeout(r, 3000))]);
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

// A private PulseAudio server with a null sink named "web" for a browser's sound, and
// recordings of what plays into it (its monitor). Without any server `env` points at a
// socket that is not there: the browser has no sound output.
export class SoundServer {
  constructor({ enabled = true } = {}) {
    this.dir = mkdtempSync(join(tmpdir(), 'tessarin-pulse-'));
    this.env = { PULSE_SERVER: `unix:${this.dir}/native` };
    this.process = null;
    if (!enabled) return;
    this.process = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1',
                                        '--load=module-null-sink sink_name=web',
                                        `--load=module-native-protocol-unix socket=${this.dir}/native auth-anonymous=1`],
                         { stdio: 'ignore', env: { ...process.env, HOME: this.dir, XDG_RUNTIME_DIR: this.dir } });
    this.process.on('error', () => { this.process = null; });  // no server: no sound output
  }

  // Resolves once the server listens (it takes far less than a browser to start).
  async ready() {
    for (let i = 0; i < 100 && this.process && !existsSync(`${this.dir}/native`); ++i) {
      await new Promise(r => setTimeout(r, 50));
    }
  }

  // Starts recording the sink at 44.1 kHz, 16-bit stereo. The recording's `samples()` are
  // the interleaved samples so far; `frames` counts sample frames; `stop()` ends it.
  record() {
    const recorder = spawn('parec', ['-d', 'web.monitor', '--raw', '--format=s16le', '--rate=44100',
                                     '--channels=2', '--latency-msec=10'],
                           { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, ...this.env } });
    const chunks = [];
    let bytes = 0;
    recorder.stdout.on('data', chunk => { chunks.push(chunk); bytes += chunk.length; });
    return {
      get frames() { return Math.floor(bytes / 4); },
      samples() {
        const all = Buffer.concat(chunks);
        return new Int16Array(all.buffer, all.byteOffset, Math.floor(all.length / 2));
      },
      async stop() {
        if (recorder.exitCode !== null || recorder.signalCode !== null) return;
        const exited = new Promise(r => recorder.once('exit', r));
        recorder.kill();
        await exited;
      },
    };
  }

  async close() {
    if (this.process && this.process.exitCode === null && this.process.signalCode === null) {
      const exited = new Promise(r => this.process.once('exit', r));
      this.process.kill();
      await exited;
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}
