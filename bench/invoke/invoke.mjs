// One command's round trip from the page: Brenvo (a command of its own, through the access check
// and a worker thread, and a command the shell answers itself) beside a bare web-channel echo.
// Both programs run at once, each with its page loaded, and take turns in batches of calls, so
// that a busy moment of the machine falls on every case alike: a round is CALLS calls of each
// case in batches of BATCH, the cases' order turning from one cycle of batches to the next.
// Each round's time is the median over its batches of each batch's median call, and its ratio
// the median over its cycles of a command batch's median over the echo batch's of that cycle.
// Usage: node invoke.mjs BRENVO CHANNEL_ECHO [CALLS] [ROUNDS] [--json]
//        (CALLS per case and round, 2000 unless told; ROUNDS 3 unless told; BRENVO_BENCH_BATCH
//        the calls of one batch, 100 unless told)

import { harness, median, start, stopProcess } from '../startup/measure.mjs';

const json = process.argv.includes('--json');
const [brenvo, echo, callsText, roundsText] = process.argv.slice(2).filter((a) => a !== '--json');
const batch = Number(process.env.BRENVO_BENCH_BATCH || 100);
const cyclesPerRound = Math.max(1, Math.round(Number(callsText || 2000) / batch));
const rounds = Number(roundsText || 3);

// The page measures; it runs a batch of a case whenever the bench gives it the turn.
const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><script>
const params = new URLSearchParams(location.search);
const program = params.get('program');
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
  const calls = {};
  if (program === 'echo') {
    calls.echo = await viaEcho();
  } else {
    calls.own = () => window.__hostShell.core.invoke('watch_folder_status', {});
    calls.shell = () => window.__hostShell.core.invoke('plugin:app|version', {});
  }
  for (const call of Object.values(calls)) for (let i = 0; i < 50; i++) await call();
  for (;;) {
    const turn = await (await fetch('/turn/' + program, {cache: 'no-store'})).json();
    if (turn.done) return;
    const call = calls[turn.case];
    // The page's clock is coarse (0.1 ms): each sample is the mean of a run of ten calls made one
    // after the other.
    const times = [];
    for (let i = 0; i < turn.calls / 10; i++) {
      const began = performance.now();
      for (let j = 0; j < 10; j++) await call();
      times.push((performance.now() - began) / 10);
    }
    await fetch('/report', {method: 'POST', body: JSON.stringify({name: 'batch', seq: turn.seq, times})});
  }
}
addEventListener('load', () => setTimeout(measure, 500));
</script></body></html>`;

// The turns: a page asks for its next one at /turn/<program> and is answered when it is its go.
const asking = {};   // program -> the answer to its pending request
const askers = {};   // program -> who waits for the program to ask
function turnFor(program) {
  return () => new Promise((answer) => {
    asking[program] = answer;
    askers[program]?.();
  });
}
function give(program, turn) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the ${program} page did not ask for its turn`)), 120000);
    const go = () => {
      clearTimeout(timer);
      delete askers[program];
      const answer = asking[program];
      delete asking[program];
      answer({ headers: { 'content-type': 'application/json', 'cache-control': 'no-store' }, body: JSON.stringify(turn) });
      resolve();
    };
    if (asking[program]) go();
    else askers[program] = go;
  });
}

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, {
  'brenvohq.com': { '/app/': page, '/turn/brenvo': turnFor('brenvo'), '/turn/echo': turnFor('echo') },
});

const cases = [
  { name: 'own', label: 'brenvo, own command (watch_folder_status)', program: 'brenvo' },
  { name: 'shell', label: 'brenvo, shell command (plugin:app|version)', program: 'brenvo' },
  { name: 'echo', label: 'bare web-channel echo', program: 'echo' },
];
const programs = [
  { name: 'brenvo', binary: brenvo, argument: false },
  { name: 'echo', binary: echo, argument: true },
];
// Per case, each round's median of its batch medians; per command, each round's median of the
// ratios of its batches to the echo's batch of the same cycle (batches close in time).
const figures = Object.fromEntries(cases.map((entry) => [entry.name, []]));
const ratios = { own: [], shell: [] };
const children = [];
try {
  const homes = [];
  for (const program of programs) {
    const home = await harness.makeHome();
    homes.push(home);
    const url = `https://brenvohq.com/app/?program=${program.name}`;
    children.push(start(program.binary, program.argument ? [url] : [], { display: display.display, home, origin, url }));
  }
  let seq = 0;
  for (let round = 0; round < rounds; round++) {
    const batches = Object.fromEntries(cases.map((entry) => [entry.name, []]));
    const cycleRatios = { own: [], shell: [] };
    for (let cycle = 0; cycle < cyclesPerRound; cycle++) {
      const turn = round * cyclesPerRound + cycle;
      for (let i = 0; i < cases.length; i++) {
        const entry = cases[(i + turn) % cases.length];
        const mine = ++seq;
        await give(entry.program, { case: entry.name, calls: batch, seq: mine });
        const { times } = await origin.reportMatching((r) => r.name === 'batch' && r.seq === mine, 120000);
        batches[entry.name].push(median(times));
      }
      for (const name of ['own', 'shell']) cycleRatios[name].push(batches[name].at(-1) / batches.echo.at(-1));
    }
    for (const entry of cases) figures[entry.name].push(median(batches[entry.name]));
    for (const name of ['own', 'shell']) ratios[name].push(median(cycleRatios[name]));
  }
  for (const program of programs) await give(program.name, { done: true });
  for (const child of children) await stopProcess(child);
  for (const home of homes) await home.remove();
} finally {
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
if (json) {
  console.log(JSON.stringify({ rounds, calls_per_round: cyclesPerRound * batch, batch, ...figures,
                               own_ratios: ratios.own, shell_ratios: ratios.shell }));
  process.exit(0);
}
const figure = (name) => median(figures[name]);
for (const entry of cases) {
  const rounds = figures[entry.name].map((v) => v.toFixed(3)).join(' ');
  console.log(`${entry.label.padEnd(44)} median ${figure(entry.name).toFixed(3)} ms   rounds: ${rounds}`);
}
for (const name of ['own', 'shell']) {
  const list = ratios[name];
  console.log(`${name} / echo: ${median(list).toFixed(2)} (rounds ${Math.min(...list).toFixed(2)}–${Math.max(...list).toFixed(2)})`);
}
