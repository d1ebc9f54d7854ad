// The system calls of one start under strace -f: disk syncs, folder creations and program
// starts from spawn until 5 s after the first load, Brenvo beside the bare Qt WebEngine window.
// Usage: node strace_counts.mjs BRENVO BARE_WEBENGINE [OUT_FOLDER]   (the strace logs go there;
//        BRENVO_STRACE_CALLS changes the calls traced, BRENVO_STRACE_STACKS=1 adds their stacks)

import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { harness, start, stopProcess } from './measure.mjs';

const [brenvo, bare, outText] = process.argv.slice(2);
const out = outText || '.';
mkdirSync(out, { recursive: true });
const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head>
<body><p>A small page.</p><script>
addEventListener('load', () => fetch('/report', {method: 'POST', body: JSON.stringify({name: 'loaded', href: location.href})}));
</script></body></html>`;
const calls = process.env.BRENVO_STRACE_CALLS || 'fsync,fdatasync,sync_file_range,sync,syncfs,msync,mkdir,mkdirat,execve,execveat';
const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, { 'brenvohq.com': { '/app/': page } });
const counts = {};
try {
  for (const [name, binary, args] of [['brenvo', brenvo, []], ['bare', bare, null]]) {
    const home = await harness.makeHome();
    const url = `https://brenvohq.com/app/?run=${name}`;
    const log = join(out, `${name}.strace`);
    const child = start('strace', ['-f', '-qq', '-y', ...(process.env.BRENVO_STRACE_STACKS ? ['-k'] : []), '-o', log, '-e', `trace=${calls}`, binary, ...(args ?? [url])],
                        { display: display.display, home, origin, url });
    await origin.reportMatching((r) => r.href === url, 60000);
    await harness.sleep(5000);
    await stopProcess(child);
    await home.remove();
    const lines = readFileSync(log, 'utf8').split('\n');
    // Every call counts, as the system saw it made; "failed" says how many of them failed (a
    // folder that was there, a program not found on one $PATH entry).
    const made = (re) => lines.filter((l) => re.test(l));
    const entry = (re) => ({ calls: made(re).length, failed: made(re).filter((l) => /= -1 /.test(l)).length });
    counts[name] = {
      syncs: entry(/\b(fsync|fdatasync|sync_file_range|syncfs|msync|sync)\(/),
      folders: entry(/\bmkdir(at)?\(/),
      programs: entry(/\bexecve(at)?\(/),
    };
  }
} finally {
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
for (const [name, c] of Object.entries(counts)) {
  const text = (e) => `${e.calls} (${e.failed} failed)`;
  console.log(`${name.padEnd(7)} disk syncs ${text(c.syncs)}   folder creations ${text(c.folders)}   program starts ${text(c.programs)}`);
}
