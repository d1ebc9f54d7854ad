// Prints the one table of bench/run.sh from the results folder it fills: for every measure, our
// figure, the peer's, their ratio (ours / peer, median of the rounds' ratios) with its spread
// (the lowest and highest round), the goal, and whether it is met: "met" when every round meets
// it, "NOT met" when none does, "unclear" when the spread crosses it.
// Usage: node table.mjs RESULTS_FOLDER

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const folder = process.argv[2];
const load = (name) => {
  const path = join(folder, name);
  try {
    // Google Benchmark writes NaN and inf for the spread of counters that do not vary.
    return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8').replace(/: (-?inf|NaN)\b/g, ': null')) : null;
  } catch {
    return null;  // a benchmark that failed part way: its rows say "no result"
  }
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The repetitions of one Google Benchmark entry, in order, as nanoseconds per item of `per` (a
// counter name, or none), on the CPU or the wall clock.
function repetitions(result, name, { clock = 'real', per } = {}) {
  if (!result) return [];
  const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
  // Names carry the benchmark's own settings ("/repeats:5", "/real_time") after its arguments.
  const base = (b) => b.name.replace(/\/(repeats:\d+|real_time)/g, '');
  return result.benchmarks
    .filter((b) => base(b) === name && b.run_type === 'iteration' && !b.error_occurred)
    .sort((a, b) => (a.repetition_index ?? 0) - (b.repetition_index ?? 0))
    .map((b) => (b[`${clock}_time`] * scale[b.time_unit]) / (per ? b[per] : 1));
}

const rows = [];
// The verdict on a goal from the rounds' ratios: a spread that crosses the goal cannot tell.
function verdict(goal, ratios) {
  const meeting = ratios.filter((r) => goal.test(r)).length;
  if (meeting === ratios.length) return 'met';
  return meeting === 0 ? 'NOT met' : 'unclear';
}

// `ours` and `peer` are lists of per-round figures (paired by round for the ratio's spread);
// `ratios`, where given, are the rounds' ratios as the benchmark paired them itself.
function row(measure, ours, peer, unit, goal, { note = '', format = (v) => v.toFixed(1), ratios: given } = {}) {
  if (!ours.length || !peer.length) {
    rows.push({ measure, ours: 'n/a', peer: 'n/a', ratio: 'n/a', goal: goal.text, met: '?', note: note || 'no result' });
    return;
  }
  const n = Math.min(ours.length, peer.length);
  const ratios = given?.length ? given : [];
  if (!given?.length) for (let i = 0; i < n; i++) ratios.push(ours[i] / peer[i]);
  const r = median(ratios);
  rows.push({
    measure,
    ours: `${format(median(ours))} ${unit}`,
    peer: `${format(median(peer))} ${unit}`,
    ratio: `${r.toFixed(2)} (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`,
    goal: goal.text,
    met: verdict(goal, ratios),
    note,
  });
}
const atMost = (limit) => ({ text: `ratio <= ${limit}`, test: (r) => r <= limit });

// ---- the download through the page, on all the cores and on two ----
// Key waits are given beside typing alone, the longest wait this display gives with nothing else
// going on: a wait of twice that is a program that keeps up.
const cores = existsSync(join(folder, 'cores.txt')) ? readFileSync(join(folder, 'cores.txt'), 'utf8').trim() : '';
function downloadRows(download, label) {
  if (!download) {
    row(`50 MB download: save dialog (${label})`, [], [], 'ms', atMost(1.5));
    return;
  }
  row(`50 MB download: save dialog (${label})`, download.dialog_ms, download.page_fetch_encode_ms, 'ms', atMost(1.5),
      { note: 'peer: the page\'s own fetch + Base64', format: (v) => v.toFixed(0) });
  const idle = download.idle_input_wait_ms ?? [];
  const typingAlone = idle.length ? `; typing alone: ${median(idle).toFixed(0)} ms` : '';
  row(`50 MB download: longest key wait (${label})`, download.input_wait_ms, idle, 'ms', atMost(2),
      { note: `peer: typing alone; during the page's own fetch + Base64: ` +
          `${median(download.input_wait_page_only_ms).toFixed(0)} ms; lost keys ${download.lost_keys}`,
        format: (v) => v.toFixed(0) });
  if (download.read_input_wait_ms?.length) {
    row(`read_watch_file 25 MiB: longest key wait (${label})`, download.read_input_wait_ms, idle, 'ms', atMost(2),
        { note: `peer: typing alone; the read into the page took ${median(download.read_ms).toFixed(0)} ms (median)` +
            (idle.length ? '' : typingAlone),
          format: (v) => v.toFixed(0) });
  }
}
downloadRows(load('download.json'), 'all cores');
downloadRows(load('download-2cpus.json'), 'two cores');

// ---- start-up and memory ----
const startup = load('startup.json');
const times = (name) => startup?.results[name]?.times ?? [];
const pss = (name) => startup?.results[name]?.pss ?? [];
const ms0 = { format: (v) => v.toFixed(0) };
row('spawn -> first load', times('brenvo'), times('bare'), 'ms', atMost(1.05), { ...ms0, note: 'peer: bare Qt WebEngine window' });
row('spawn -> first load', times('brenvo'), times('chromium'), 'ms', atMost(0.7), { ...ms0, note: 'peer: chromium --app' });
row('whole-tree PSS 5 s after load', pss('brenvo'), pss('bare'), 'MiB', atMost(1.03), { ...ms0, note: 'peer: bare window' });
row('whole-tree PSS 5 s after load', pss('brenvo'), pss('chromium'), 'MiB', atMost(0.7), { ...ms0, note: 'peer: chromium --app' });

// ---- command round trips ----
const invoke = load('invoke.json');
const f3 = { format: (v) => v.toFixed(3) };
const batches = invoke?.batch ? `; batches of ${invoke.batch} calls, ${invoke.calls_per_round} a round` : '';
row('round trip, own command', invoke?.own ?? [], invoke?.echo ?? [], 'ms', atMost(1.1),
    { ...f3, ratios: invoke?.own_ratios, note: `peer: bare QWebChannel echo${batches}` });
row('round trip, shell command', invoke?.shell ?? [], invoke?.echo ?? [], 'ms', atMost(1.03),
    { ...f3, ratios: invoke?.shell_ratios, note: `peer: bare QWebChannel echo${batches}` });

// ---- URL parsing against ada ----
const url = load('url.json');
for (const [set, label] of [['Wpt', 'WPT inputs'], ['Corpus', '100k corpus'],
                            ['DistinctIdn', '10k IDN hosts, 6 shared labels'],
                            ['DistinctLabelIdn', '10k IDN hosts, a new label each']]) {
  const per = { clock: 'cpu', per: 'urls' };
  const ada = url?.benchmarks.find((b) => b.name.startsWith(`BM_${set}_Ada/`) && b.run_type === 'iteration');
  const mismatches = ada ? ada.mismatches : undefined;
  row(`URL parse: ${label}`, repetitions(url, `BM_${set}_Brenvo`, per), repetitions(url, `BM_${set}_Ada`, per), 'ns',
      atMost(1.0), { note: `peer: ada; results differing: ${mismatches ?? '?'}` });
}

// ---- Base64, scan, save ----
const base64 = load('base64.json');
for (const [size, label] of [['1048576', '1 MiB'], ['26214400', '25 MiB']]) {
  row(`Base64 encode ${label}`, repetitions(base64, `BM_Encode/${size}`, { clock: 'cpu' }),
      repetitions(base64, `BM_OpenSslEncode/${size}`, { clock: 'cpu' }), 'ms',
      { text: 'ratio <= 0.83 (>= 1.2x as fast)', test: (r) => r <= 1 / 1.2 },
      { format: (v) => (v / 1e6).toFixed(2), note: 'peer: OpenSSL EVP_EncodeBlock' });
}

const watch = load('watch.json');
row('scan of 5,000 entries', repetitions(watch, 'BM_ScanWatchFolder'), repetitions(watch, 'BM_FindPrintf'), 'ms',
    atMost(2.0), { format: (v) => (v / 1e6).toFixed(1), note: 'peer: find -printf' });
const save = load('save.json');
row('save 25 MiB', repetitions(save, 'BM_SaveToDownloads'), repetitions(save, 'BM_PlainWrite'), 'ms', atMost(1.2),
    { format: (v) => (v / 1e6).toFixed(1), note: 'peer: plain write of the bytes' });

// ---- the table ----
const columns = ['measure', 'ours', 'peer', 'ratio', 'goal', 'met', 'note'];
const headers = { measure: 'measure', ours: 'ours', peer: 'peer', ratio: 'ratio (spread)', goal: 'goal', met: 'met', note: 'note' };
const widths = Object.fromEntries(columns.map((c) => [c, Math.max(headers[c].length, ...rows.map((r) => String(r[c]).length))]));
const line = (r) => '| ' + columns.map((c) => String(r[c]).padEnd(widths[c])).join(' | ') + ' |';
if (cores) console.log(`${cores}\n`);
console.log(line(headers));
console.log('|' + columns.map((c) => '-'.repeat(widths[c] + 2)).join('|') + '|');
for (const r of rows) console.log(line(r));
console.log('\nratio = ours / peer (times, lower is better), the median over the rounds; spread = lowest–highest round;' +
            '\nmet = every round meets the goal, NOT met = none does, unclear = the spread crosses the goal.');
