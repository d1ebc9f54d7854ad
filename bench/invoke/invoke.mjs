// One command's round trip from the page, the median over 1,000 calls made one after the other:
// Brenvo (a command of its own, through the access check and a worker thread, and a command the
// shell answers itself) beside a bare web-channel echo.
// Usage: node invoke.mjs BRENVO CHANNEL_ECHO [CALLS] [ROUNDS] [--json]

import { harness, median, percentile, start, stopProcess } from '../startup/measure.mjs';

const json = process.argv.includes('--json');
const [brenvo, echo, callsText, roundsText] = process.argv.slice(2).filter((a) => a !== '--json');
const calls = Number(callsText || 1000);

// The page measures; `call` is the round trip under test.
const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><script>
const calls = ${calls};
const params = new URLSearchParams(location.search);
function viaEcho() {
  return new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const echo = channel.objects.echo;
      const pending = new Map();
      let next = 0;
      echo.answered.connect((id, ok, body) => { const settle = pending.get(id); pending.delete(id); settle(JSON.parse(body)); });
      resolve(() => new Promise((settle) => { const id = String(++next); pending.set(id, settle); echo.invoke('echo', '{}', id); }));
    });
  });
}
async function measure() {
  const command = params.get('command');
  const call = command ? () => window.__hostShell.core.invoke(command, {}) : await viaEcho();
  for (let i = 0; i < 50; i++) await call();
  // The page's clock is coarse (0.1 ms): each sample is the mean of a run of ten calls made one
  // after the other, so 1,000 calls give 100 samples.
  const times = [];
  for (let i = 0; i < calls / 10; i++) {
    const began = performance.now();
    for (let j = 0; j < 10; j++) await call();
    times.push((performance.now() - began) / 10);
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify({name: 'times', href: location.href, times})});
}
addEventListener('load', () => setTimeout(measure, 500));
</script></body></html>`;

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, { 'brenvohq.com': { '/app/': page } });

const cases = [
  { label: 'brenvo, own command (watch_folder_status)', binary: brenvo, query: 'command=watch_folder_status' },
  { label: 'brenvo, shell command (plugin:app|version)', binary: brenvo, query: 'command=plugin%3Aapp%7Cversion' },
  { label: 'bare web-channel echo', binary: echo, query: 'echo=1', argument: true },
];

// Rounds (three unless told), the cases taking turns, so that a busy moment of the machine does not
// fall on one case alone; each figure is the median of the rounds' medians.
const rounds = Number(roundsText || 3);
const samples = Object.fromEntries(cases.map((entry) => [entry.label, { medians: [], p90s: [] }]));
try {
  for (let round = 0; round < rounds; round++) {
    for (const entry of cases) {
      const home = await harness.makeHome();
      const url = `https://brenvohq.com/app/?${entry.query}&round=${round}`;
      const child = start(entry.binary, entry.argument ? [url] : [], { display: display.display, home, origin, url });
      const { times } = await origin.reportMatching((r) => r.href === url, 120000);
      await stopProcess(child);
      await home.remove();
      samples[entry.label].medians.push(median(times));
      samples[entry.label].p90s.push(percentile(times, 0.9));
    }
  }
} finally {
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
if (json) {
  console.log(JSON.stringify({ rounds, own: samples[cases[0].label].medians, shell: samples[cases[1].label].medians,
                               echo: samples[cases[2].label].medians }));
  process.exit(0);
}
const figure = (label) => median(samples[label].medians);
for (const entry of cases) {
  console.log(`${entry.label.padEnd(44)} median ${figure(entry.label).toFixed(3)} ms   p90 ${median(samples[entry.label].p90s).toFixed(3)} ms`);
}
const ratio = figure(cases[0].label) / figure(cases[2].label);
console.log(`own command / echo: ${ratio.toFixed(2)} (goal <= 1.25)`);
