// A process of its own that points a symbolic link at one target and then the other, again and
// again, each change one atomic rename of a fresh link over the old one, until it is stopped:
// the race another program on the machine could run against the program's checks.

import { spawn } from 'node:child_process';

import { stop, track } from './harness.mjs';

const SWAPPER = `
const { renameSync, symlinkSync, unlinkSync } = require('node:fs');
const [link, ...targets] = process.argv.slice(1);
const fresh = link + '.next';
for (let i = 0; ; i++) {
  try { unlinkSync(fresh); } catch {}
  symlinkSync(targets[i % targets.length], fresh);
  renameSync(fresh, link);
  if (i === targets.length) process.stdout.write('swapping\\n');
}
`;

// Resolves once the link has pointed at every target; stop() ends the process.
export async function startLinkSwapper(link, targets) {
  const child = track(spawn(process.execPath, ['-e', SWAPPER, link, ...targets], { stdio: ['ignore', 'pipe', 'inherit'] }));
  const first = await new Promise((resolve, reject) => {
    child.stdout.once('data', (chunk) => resolve(String(chunk)));
    child.once('exit', (code) => reject(new Error(`the link swapper ended early (${code})`)));
  });
  if (!first.includes('swapping')) throw new Error(`the link swapper said ${first}`);
  return { stop: () => stop(child) };
}
