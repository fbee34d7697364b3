// What every browser test here shares: the command-line arguments, Debian's
// Chromium through playwright-core (a missing one fails the test), and
// checks that report TAP-like lines and count failures.
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';

export const CHROMIUM = '/usr/bin/chromium';

export function arg(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}

// A tool that `make test` should have installed is missing: one line that
// says which, and the test fails.
function missing(what) {
  console.log(`FAIL: ${what}; scripts/install-deps installs it`);
  process.exit(1);
}

// playwright-core's chromium, for Debian's Chromium.
export async function requireChromium() {
  if (!existsSync(CHROMIUM)) missing(`${CHROMIUM} is missing (Debian package chromium)`);
  try {
    return (await import('playwright-core')).chromium;
  } catch (e) {
    if (e.code !== 'ERR_MODULE_NOT_FOUND') throw e;
    missing('playwright-core is missing in tests/e2e/node_modules (npm ci in tests/e2e)');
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

// What a browser test of a program starts with: the programs it is given
// (`--tvk7 PATH` and the like, each of which must exist), its artefacts
// folder (`--artefacts DIR`, made if missing), Chromium and its checks. A
// program not given is a usage line and exit 1.
export async function begin(script, programs, artefactsName) {
  const paths = Object.fromEntries(programs.map(([option]) => [option, arg('--' + option)]));
  const artefacts = arg('--artefacts') || join(process.cwd(), artefactsName);
  const chromium = await requireChromium();
  if (programs.some(([option]) => !paths[option] || !existsSync(paths[option]))) {
    const usage = programs.map(([option, program]) => `--${option} PATH/${program}`).join(' ');
    console.error(`usage: node ${script} ${usage} [--artefacts DIR]`);
    process.exit(1);
  }
  mkdirSync(artefacts, { recursive: true });
  const checks = new Checks();
  return { paths, artefacts, chromium, checks, check: (name, fn) => checks.check(name, fn) };
}
