// Spawn to the first finished page load, and the whole process tree's memory once the page
// shows: Brenvo beside a bare Qt WebEngine window, loading the same page, in one run.
// Usage: node startup.mjs BRENVO BARE_WEBENGINE [ROUNDS]

import { harness, median, start, stopProcess, treePss } from './measure.mjs';

const [brenvo, bare, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 7);

const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head>
<body><p>A small page.</p><script>
addEventListener('load', () => fetch('/report', {method: 'POST', body: JSON.stringify({name: 'loaded', href: location.href})}));
</script></body></html>`;

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, { 'brenvohq.com': { '/app/': page } });

const programs = { brenvo: { binary: brenvo, args: [] }, bare: { binary: bare, args: null } };
const results = { brenvo: { times: [], pss: [], processes: 0 }, bare: { times: [], pss: [], processes: 0 } };

try {
  for (let round = 0; round < rounds; round++) {
    // Alternate the order so that neither program always runs on a warmer system.
    const order = round % 2 ? ['bare', 'brenvo'] : ['brenvo', 'bare'];
    for (const name of order) {
      const home = await harness.makeHome();
      const url = `https://brenvohq.com/app/?run=${name}-${round}`;
      const { binary, args } = programs[name];
      const began = performance.now();
      const child = start(binary, args ?? [url], { display: display.display, home, origin, url });
      await origin.reportMatching((r) => r.href === url, 30000);
      results[name].times.push(performance.now() - began);
      await harness.sleep(2000);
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
const b = row('brenvo');
const q = row('bare');
console.log(`rounds: ${rounds} (medians)`);
console.log(`spawn to first load   brenvo ${b.load.toFixed(0)} ms   bare ${q.load.toFixed(0)} ms   ratio ${(b.load / q.load).toFixed(2)} (goal <= 1.10)`);
console.log(`whole-tree PSS        brenvo ${b.pss.toFixed(0)} MiB (${b.processes} processes)   bare ${q.pss.toFixed(0)} MiB (${q.processes} processes)   ratio ${(b.pss / q.pss).toFixed(2)} (goal <= 1.10)`);
