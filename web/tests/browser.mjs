// What both browser clients share: numbered commands and their answers, polling the page,
// and stopping the browser and removing its temporary profile.
import { rmSync } from 'node:fs';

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
