// Helpers of the start-up and command benchmarks: a display, a local HTTPS origin, programs
// started against it, and the memory of a whole process tree.

import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

// The end-to-end harness brings the display, the origin and the temporary homes.
process.env.BRENVO_BIN ||= 'brenvo';
export const harness = await import('../../tests/e2e/support/harness.mjs');

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
}

// Starts `binary` with the environment the e2e harness gives Brenvo; `hosts` are the names that
// lead to the local origin (the maker's first domain unless told).
export function start(binary, args, { display, home, origin, url, hosts: names = ['brenvohq.com'] }) {
  const hosts = names.map((host) => `MAP ${host}:443 127.0.0.1:${origin.port}`).join(', ');
  const env = {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home.home,
    XDG_CONFIG_HOME: home.config,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    XDG_RUNTIME_DIR: home.runtime,
    QTWEBENGINE_CHROMIUM_FLAGS: `--host-resolver-rules="${hosts}" --ignore-certificate-errors`,
    BRENVO_URL: url,
  };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return spawn(binary, args, { env, stdio: ["ignore", "ignore", process.env.BRENVO_BENCH_VERBOSE ? "inherit" : "ignore"] });
}

// Proportional set size of the process and all its descendants, in MiB.
export function treePss(rootPid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  let total = 0;
  let count = 0;
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      total += Number((rollup.match(/^Pss:\s+(\d+) kB/m) || [0, 0])[1]);
      count += 1;
    } catch {
      continue;
    }
    pending.push(...(children.get(pid) || []));
  }
  return { mib: total / 1024, processes: count };
}

export async function stopProcess(child) {
  await harness.stop(child);
}

export { spawn };
