// Memory around a burst of concurrent calls: the page makes BURST calls at once (10,000 by
// default) and waits for every answer; memory is sampled throughout. Prints the proportional set
// size of the whole process tree and of the program's own process before the burst, at its peak,
// and AFTER seconds after the last answer (60 by default). MODE "status" calls
// watch_folder_status; "read" calls read_watch_file on a 1 MiB file of a watched folder, so that
// the workers allocate large answers.
// Usage: node soak.mjs BRENVO [BURST] [AFTER] [MODE]

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, start, stopProcess, treePss } from '../startup/measure.mjs';

const [brenvo, burstText, afterText] = process.argv.slice(2);
const burst = Number(burstText || 10000);
const afterSeconds = Number(afterText || 60);
const mode = process.argv[5] || 'status';
const call = mode === 'read' ? "core.invoke('read_watch_file', {relPath: 'big.pdf'})" : "core.invoke('watch_folder_status', {})";

const page = `<!doctype html><html><head><meta charset="utf-8"><title>soak</title></head><body><script>
const report = (name, extra) => fetch('/report', {method: 'POST', body: JSON.stringify({name, ...extra})});
async function soak() {
  const core = window.__hostShell.core;
  for (let i = 0; i < 20; i++) await core.invoke('watch_folder_status', {});
  await report('ready');
  await new Promise((resolve) => setTimeout(resolve, 5000));  // the "before" samples
  await report('burst');
  const calls = [];
  for (let i = 0; i < ${burst}; i++) calls.push(${call}.then(() => 1, () => 0));
  const answered = (await Promise.all(calls)).reduce((a, b) => a + b, 0);
  await report('answered', {answered});
}
addEventListener('load', () => setTimeout(soak, 500));
</script></body></html>`;

function ownPss(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number((rollup.match(/^Pss:\s+(\d+) kB/m) || [0, 0])[1]) / 1024;
  } catch {
    return 0;
  }
}

// The program's anonymous memory (heap, arenas, stacks): what it allocated itself, free of the
// share of libraries that other processes of the machine happen to use at the same time.
function ownAnonymous(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number((rollup.match(/^Anonymous:\s+(\d+) kB/m) || [0, 0])[1]) / 1024;
  } catch {
    return 0;
  }
}

function threads(pid) {
  try {
    return Number((readFileSync(`/proc/${pid}/status`, 'utf8').match(/^Threads:\s+(\d+)/m) || [0, 0])[1]);
  } catch {
    return 0;
  }
}

// The program's resident memory by kind of mapping (heap, anonymous, shared memory, files),
// largest first: where the memory that stays after a burst lives.
function mappingKinds(pid) {
  const kinds = new Map();
  let kind = '';
  try {
    for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
      if (head) {
        const name = head[1];
        kind = name === '' ? 'anonymous' : name.startsWith('/') ? 'files' : name.replace(/\(deleted\)|[0-9]+/g, '').trim();
        continue;
      }
      const pss = line.match(/^Pss:\s+(\d+) kB/);
      if (pss) kinds.set(kind, (kinds.get(kind) || 0) + Number(pss[1]) / 1024);
    }
  } catch {
    // The process ended meanwhile.
  }
  return [...kinds].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([name, mib]) => `${name} ${mib.toFixed(1)}`).join(', ');
}

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, { 'brenvohq.com': { '/app/': page } });
const home = await harness.makeHome();
if (mode === 'read') {
  const folder = join(home.home, 'Documents', 'Watched');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'big.pdf'), Buffer.alloc(1 << 20, 7));
  mkdirSync(join(home.config, 'ai.brenvo.mail'), { recursive: true });
  writeFileSync(join(home.config, 'ai.brenvo.mail', 'watch_folder.json'), JSON.stringify({ path: folder }));
}
const url = 'https://brenvohq.com/app/';
const child = start(brenvo, [], { display: display.display, home, origin, url });
const sample = () => ({
  tree: treePss(child.pid).mib, own: ownPss(child.pid), anonymous: ownAnonymous(child.pid), threads: threads(child.pid),
});
const peak = { tree: 0, own: 0, anonymous: 0, threads: 0 };
const sampler = setInterval(() => {
  const now = sample();
  for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], now[key]);
}, 100);
try {
  await origin.report('ready', 120000);
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const before = sample();
  const kindsBefore = mappingKinds(child.pid);
  await origin.report('burst', 20000);
  for (const key of Object.keys(peak)) peak[key] = 0;
  const { answered } = await origin.report('answered', 300000);
  await new Promise((resolve) => setTimeout(resolve, afterSeconds * 1000));
  clearInterval(sampler);
  const after = sample();
  const line = (label, s) =>
    console.log(`${label.padEnd(8)} tree ${s.tree.toFixed(1).padStart(7)} MiB   program ${s.own.toFixed(1).padStart(7)} MiB` +
                `   program anonymous ${s.anonymous.toFixed(1).padStart(6)} MiB   threads ${s.threads}`);
  console.log(`${answered} of ${burst} ${mode} calls answered`);
  line('before', before);
  line('peak', peak);
  line(`+${afterSeconds}s`, after);
  console.log(`program by mapping, MiB: before: ${kindsBefore}`);
  console.log(`program by mapping, MiB: after:  ${mappingKinds(child.pid)}`);
  console.log(`after/before: tree ${(after.tree / before.tree).toFixed(3)}, program ${(after.own / before.own).toFixed(3)},` +
              ` program anonymous ${(after.anonymous / before.anonymous).toFixed(3)} (goal <= 1.10)`);
} finally {
  clearInterval(sampler);
  await stopProcess(child);
  await home.remove();
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
