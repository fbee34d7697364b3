// What every browser test here shares: the command-line arguments, Debian's
// Chromium through playwright-core (or the skip code when either is
// missing), and checks that report TAP-like lines and count failures.
import { existsSync } from 'node:fs';

export const CHROMIUM = '/usr/bin/chromium';
export const SKIP = 77;

export function arg(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}

// playwright-core's chromium; exits with SKIP when the browser or the
// package is missing.
export async function chromiumOrSkip() {
  if (!existsSync(CHROMIUM)) {
    console.log(`SKIP: ${CHROMIUM} is missing (apt-get install chromium)`);
    process.exit(SKIP);
  }
  try {
    return (await import('playwright-core')).chromium;
  } catch (e) {
    console.log('SKIP: playwright-core is not installed (npm ci in tests/e2e)');
    process.exit(SKIP);
  }
}

export function launch(chromium) {
  return chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
}

export function expect(cond, what) { if (!cond) throw new Error(what); }

export class Checks {
  failures = 0;

  async check(name, fn) {
    try {
      await fn();
      console.log(`ok - ${name}`);
    } catch (e) {
      this.fail(name, e, 4);
    }
  }

  fail(name, e, lines = 6) {
    this.failures++;
    console.log(`not ok - ${name}\n  ${String(e && e.stack || e).split('\n').slice(0, lines).join('\n  ')}`);
  }

  finish() {
    console.log(this.failures ? `${this.failures} check(s) failed` : 'all checks passed');
    process.exit(this.failures ? 1 : 0);
  }
}
