// Spawn to the first finished page load, and the whole process tree's memory 5 s after it:
// Brenvo beside a bare Qt WebEngine window and Debian's chromium in app mode, loading the same
// page, in one run, the programs taking turns.
// Usage: node startup.mjs BRENVO BARE_WEBENGINE [ROUNDS] [--json]

import { harness, median, start, stopProcess, treePss } from './measure.mjs';

const json = process.argv.includes('--json');
const [brenvo, bare, roundsText] = process.argv.slice(2).filter((a) => a !== '--json');
const rounds = Number(roundsText || 7);
const CHROMIUM = process.env.BRENVO_BENCH_CHROMIUM || '/usr/bin/chromium';

const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head>
<body><p>A small page.</p><script>
addEventListener('load', () => fetch('/report', {method: 'POST', body: JSON.stringify({name: 'loaded', href: location.href})}));
</script></body></html>`;

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, { 'brenvohq.com': { '/app/': page } });

// Chromium gets the same host mapping and certificate rule as the other two, on its command line.
const chromiumArgs = (url, home) => [
  `--app=${url}`, `--user-data-dir=${home.home}/chromium`, '--no-first-run', '--no-default-browser-check',
  '--disable-sync', '--ignore-certificate-errors', `--host-resolver-rules=MAP brenvohq.com:443 127.0.0.1:${origin.port}`,
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
];
const programs = {
  brenvo: { binary: brenvo, args: () => [] },
  bare: { binary: bare, args: (url) => [url] },
  chromium: { binary: CHROMIUM, args: chromiumArgs },
};
const results = Object.fromEntries(Object.keys(programs).map((name) => [name, { times: [], pss: [], processes: 0 }]));

try {
  for (let round = 0; round < rounds; round++) {
    // Alternate the order so that neither program always runs on a warmer system.
    const names = Object.keys(programs);
    const order = names.map((_, i) => names[(i + round) % names.length]);
    for (const name of order) {
      const home = await harness.makeHome();
      const url = `https://brenvohq.com/app/?run=${name}-${round}`;
      const { binary, args } = programs[name];
      const began = performance.now();
      const child = start(binary, args(url, home), { display: display.display, home, origin, url });
      await origin.reportMatching((r) => r.href === url, 30000);
      results[name].times.push(performance.now() - began);
      await harness.sleep(5000);
      const memory = treePss(child.pid);
      results[name].pss.push(memory.mib);
      results[name].processes = memory.processes;
      await stopProcess(child);
      await home.remove();
    }
  }
} finally {
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}

const row = (name) => ({
  load: median(results[name].times),
  pss: median(results[name].pss),
  processes: results[name].processes,
});
if (json) {
  console.log(JSON.stringify({ rounds, results }));
} else {
  const b = row('brenvo');
  console.log(`rounds: ${rounds} (medians)`);
  for (const peer of ['bare', 'chromium']) {
    const q = row(peer);
    console.log(`spawn to first load   brenvo ${b.load.toFixed(0)} ms   ${peer} ${q.load.toFixed(0)} ms   ratio ${(b.load / q.load).toFixed(2)}`);
    console.log(`whole-tree PSS        brenvo ${b.pss.toFixed(0)} MiB (${b.processes} processes)   ${peer} ${q.pss.toFixed(0)} MiB (${q.processes} processes)   ratio ${(b.pss / q.pss).toFixed(2)}`);
  }
}
