// Memory around a burst. MODE "status" (the default) and "read": the page makes BURST calls at
// once (10,000 by default) and waits for every answer; "status" calls watch_folder_status,
// "read" calls read_watch_file on a 1 MiB file of a watched folder, so that the workers allocate
// large answers. MODE "slices": the maker's page goes to a sign-in provider's page in window
// "main", whose calls the access check refuses; it sends BURST slices of 1 MiB (600 unless told)
// straight to the command bridge over 16 call ids, never assembles them, and once the bridge has
// taken them all, the maker's page loads in its place.
// Memory is sampled throughout. Prints the proportional set size of the whole process tree and,
// for the program's own process, its proportional and resident set sizes and its anonymous
// memory, before the burst, at its peak, and AFTER seconds after the last answer (60 by
// default), or, for "slices", after the maker's page loaded (10 by default).
// Usage: node soak.mjs BRENVO [BURST] [AFTER] [MODE]

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, start, stopProcess, treePss } from '../startup/measure.mjs';

const [brenvo, burstText, afterText] = process.argv.slice(2);
const mode = process.argv[5] || 'status';
const slicing = mode === 'slices';
const burst = Number(burstText || (slicing ? 600 : 10000));
const afterSeconds = Number(afterText || (slicing ? 10 : 60));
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

// The provider's page talks to the bridge object itself, as any script of a page can: a channel
// of its own on the page's transport, slices that name a command where the bridge asks for one
// (a bridge whose first slice carries the command) and none where it does not.
const slicesPage = `<!doctype html><html><head><meta charset="utf-8"><title>provider</title></head><body><script>
const report = (name, extra) => fetch('/report', {method: 'POST', body: JSON.stringify({name, ...extra})});
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function soak() {
  await report('ready');
  await pause(15000);  // the program settles after its start; then the "before" samples
  const bridge = await new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (c) => resolve(c.objects.hostBridge)));
  const answers = [];
  bridge.answered.connect((id, ok, body) => id !== 'soak:end' && answers.push({id, ok, body}));
  await report('burst');
  const slice = 'A'.repeat(1 << 20);
  const started = new Set();
  for (let i = 0; i < ${burst}; i++) {
    const id = 'soak:' + (i % 16);
    if (bridge.invokeFirstPart && !started.has(id)) {
      started.add(id);
      bridge.invokeFirstPart('save_to_downloads', id, slice);
    } else {
      bridge.invokePart(id, slice);
    }
    if (i % 8 === 7) await pause(0);  // lets the channel carry what was sent so far
  }
  // A last call, refused or not, is answered once the bridge has taken every slice before it.
  const handled = new Promise((resolve) => bridge.answered.connect((id) => id === 'soak:end' && resolve()));
  bridge.invoke('watch_folder_status', '{}', 'soak:end');
  await Promise.race([handled, pause(120000)]);
  await pause(1000);
  await report('sent', {answers: answers.length, ids: new Set(answers.map((a) => a.id)).size,
                        texts: [...new Set(answers.map((a) => a.body))]});
  location.href = 'https://brenvohq.com/app/?back';
}
addEventListener('load', () => setTimeout(soak, 500));
</script></body></html>`;

// The maker's page, where the program starts: it goes to the provider's sign-in page, as its
// sign-in button would; the provider's page brings it back ("?back").
const makerPage = `<!doctype html><html><head><meta charset="utf-8"><title>app</title></head><body><script>
addEventListener('load', () => {
  if (location.search === '?back') fetch('/report', {method: 'POST', body: JSON.stringify({name: 'maker loaded'})});
  else setTimeout(() => { location.href = 'https://accounts.google.com/soak/'; }, 1000);
});
</script></body></html>`;

// A field of the program's memory summary, in MiB. Pss: its share of every page it maps.
// Rss: every page it has resident, whoever else maps it too. Anonymous: its heap, arenas and
// stacks, what it allocated itself, free of the share of libraries that other processes of the
// machine happen to use at the same time.
function rollup(pid, field) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number((text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]) / 1024;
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
const pages = slicing
  ? { 'accounts.google.com': { '/soak/': slicesPage }, 'brenvohq.com': { '/app/': makerPage } }
  : { 'brenvohq.com': { '/app/': page } };
const origin = await harness.startOrigin(scratch.root, pages);
const home = await harness.makeHome();
if (mode === 'read') {
  const folder = join(home.home, 'Documents', 'Watched');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'big.pdf'), Buffer.alloc(1 << 20, 7));
  mkdirSync(join(home.config, 'ai.brenvo.mail'), { recursive: true });
  writeFileSync(join(home.config, 'ai.brenvo.mail', 'watch_folder.json'), JSON.stringify({ path: folder }));
}
const url = 'https://brenvohq.com/app/';
const child = start(brenvo, [], { display: display.display, home, origin, url, hosts: Object.keys(pages) });
const sample = () => ({
  tree: treePss(child.pid).mib, own: rollup(child.pid, 'Pss'), resident: rollup(child.pid, 'Rss'),
  anonymous: rollup(child.pid, 'Anonymous'), threads: threads(child.pid),
});
const peak = { tree: 0, own: 0, resident: 0, anonymous: 0, threads: 0 };
const sampler = setInterval(() => {
  const now = sample();
  for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], now[key]);
}, 100);
try {
  await origin.report('ready', 120000);
  await new Promise((resolve) => setTimeout(resolve, slicing ? 14000 : 4000));
  const before = sample();
  const kindsBefore = mappingKinds(child.pid);
  await origin.report('burst', 20000);
  for (const key of Object.keys(peak)) peak[key] = 0;
  let outcome;
  if (slicing) {
    const sent = await origin.report('sent', 300000);
    outcome = `${burst} slices of 1 MiB on 16 call ids sent; ${sent.answers} answers for ${sent.ids} ids: ` +
              JSON.stringify(sent.texts);
    await origin.report('maker loaded', 60000);
  } else {
    const { answered } = await origin.report('answered', 300000);
    outcome = `${answered} of ${burst} ${mode} calls answered`;
  }
  await new Promise((resolve) => setTimeout(resolve, afterSeconds * 1000));
  clearInterval(sampler);
  const after = sample();
  const line = (label, s) =>
    console.log(`${label.padEnd(8)} tree ${s.tree.toFixed(1).padStart(7)} MiB   program ${s.own.toFixed(1).padStart(7)} MiB` +
                `   resident ${s.resident.toFixed(1).padStart(7)} MiB   anonymous ${s.anonymous.toFixed(1).padStart(6)} MiB` +
                `   threads ${s.threads}`);
  console.log(outcome);
  line('before', before);
  line('peak', peak);
  line(`+${afterSeconds}s`, after);
  console.log(`program by mapping, MiB: before: ${kindsBefore}`);
  console.log(`program by mapping, MiB: after:  ${mappingKinds(child.pid)}`);
  console.log(`after/before: tree ${(after.tree / before.tree).toFixed(3)}, program ${(after.own / before.own).toFixed(3)},` +
              ` resident ${(after.resident / before.resident).toFixed(3)},` +
              ` anonymous ${(after.anonymous / before.anonymous).toFixed(3)} (goal <= ${slicing ? '1.05' : '1.10'})`);
} finally {
  clearInterval(sampler);
  await stopProcess(child);
  await home.remove();
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
