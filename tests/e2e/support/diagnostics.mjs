// What a failed wait tells about the test's world, so that its log can tell a slow start from a
// crash or a hang: each program the test started (running, or how it ended), the end of what it
// wrote to stdout and stderr, its processes with their state and processor time, and the
// top-level windows of each of the test's displays with their titles and map state. The harness
// registers every program and display it starts here.

import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

// The last `limit` characters written to a stream; what came before is counted, not kept.
export class OutputRing {
  constructor(limit) {
    this.limit = limit;
    this.chunks = [];
    this.size = 0;
    this.dropped = 0;
  }

  push(text) {
    if (!text) return;
    this.chunks.push(text);
    this.size += text.length;
    while (this.chunks.length > 1 && this.size - this.chunks[0].length >= this.limit) {
      const first = this.chunks.shift();
      this.size -= first.length;
      this.dropped += first.length;
    }
    if (this.size > this.limit) {
      const cut = this.size - this.limit;
      this.chunks[0] = this.chunks[0].slice(cut);
      this.size -= cut;
      this.dropped += cut;
    }
  }

  text() {
    if (this.chunks.length > 1) this.chunks = [this.chunks.join('')];
    return this.chunks[0] ?? '';
  }

  // The last `count` lines, each cut to `width` characters.
  tail(count, width = 400) {
    const lines = this.text().split('\n');
    if (lines.at(-1) === '') lines.pop();
    return lines.slice(-count).map((line) => (line.length > width ? line.slice(0, width) + ' …' : line));
  }

  get total() {
    return this.dropped + this.size;
  }
}

// What each stream keeps: enough for the start of a crash report, bounded for a chatty program.
const STREAM_LIMIT = 256 * 1024;
const TAIL_LINES = 40;

const programs = [];
const displays = new Set();

// Keeps the output of `child` (spawned with piped stdout and stderr) in bounded rings:
// child.stdoutRing, child.stderrRing, and child.outputRing with both as they came.
export function watchProgram(child, { display, command }) {
  child.display = display;
  child.command = command;
  child.startedAt = Date.now();
  child.stdoutRing = new OutputRing(STREAM_LIMIT);
  child.stderrRing = new OutputRing(STREAM_LIMIT);
  child.outputRing = new OutputRing(STREAM_LIMIT);
  for (const [stream, ring] of [[child.stdout, child.stdoutRing], [child.stderr, child.stderrRing]]) {
    stream.setEncoding('utf8');
    stream.on('data', (text) => {
      ring.push(text);
      child.outputRing.push(text);
    });
  }
  child.once('exit', () => (child.endedAt = Date.now()));
  // The streams end after the exit, once what the program wrote last has been read.
  child.streamsEnded = new Promise((resolve) => child.once('close', resolve));
  programs.push(child);
  return child;
}

export function watchDisplay(display) {
  displays.add(display);
}

export function isRunning(child) {
  return child.exitCode === null && child.signalCode === null;
}

// The programs started on `display`, oldest first.
export function programsOn(display) {
  return programs.filter((child) => child.display === display);
}

const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;

export function describeState(child) {
  if (isRunning(child)) return `is still running, ${seconds(Date.now() - child.startedAt)} after its start`;
  const after = seconds((child.endedAt ?? Date.now()) - child.startedAt);
  if (child.signalCode !== null) return `was ended by signal ${child.signalCode} after ${after}`;
  return `exited with status ${child.exitCode} after ${after}`;
}

// ---- processes ----

// Every process of the machine as { pid, ppid, name, state, cpu } (cpu: user and system seconds).
async function processTable() {
  const table = new Map();
  const ticks = 100; // USER_HZ on Linux
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      table.set(Number(entry), {
        pid: Number(entry),
        name: stat.slice(stat.indexOf('(') + 1, close),
        state: fields[0],
        ppid: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / ticks,
      });
    } catch {
      // It ended while the table was read.
    }
  }
  return table;
}

// `pid` and its descendants, `pid` first.
export async function processTree(pid) {
  const table = await processTable();
  const tree = [];
  const visit = (id) => {
    const entry = table.get(id);
    if (!entry) return;
    tree.push(entry);
    for (const other of table.values()) if (other.ppid === id) visit(other.pid);
  };
  visit(pid);
  return tree;
}

// The web engine's helper processes (renderer, GPU, utility) are named after its helper program,
// cut to the kernel's 15 characters.
export function isEngineProcess(entry) {
  return entry.name.startsWith('QtWebEngineProc') && entry.state !== 'Z';
}

function describeProcesses(tree) {
  if (tree.length === 0) return 'none';
  return tree.map((p) => `${p.pid} ${p.name} ${p.state} ${p.cpu.toFixed(1)} s`).join('; ');
}

// ---- windows ----

async function xwininfo(display, args) {
  const { stdout } = await run('xwininfo', args, { env: { ...process.env, DISPLAY: display }, timeout: 10000 });
  return stdout;
}

// The top-level windows of `display` (the root's children) and the named windows inside them (a
// window manager's frames hold the programs' windows), each with its title, geometry and map
// state.
export async function describeWindows(display) {
  let tree;
  try {
    tree = await xwininfo(display, ['-root', '-tree']);
  } catch (error) {
    return [`  (xwininfo -root -tree failed: ${String(error.message).split('\n')[0]})`];
  }
  const listed = [];
  let unnamedInside = 0;
  for (const line of tree.split('\n')) {
    const match = line.match(/^(\s+)(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*?\s(\d+x\d+[+-]-?\d+[+-]-?\d+)/);
    if (!match) continue;
    const depth = Math.max(1, Math.round((match[1].length - 5) / 3) + 1);
    const name = match[3];
    if (depth === 1 || name !== undefined) listed.push({ depth, id: match[2], name, geometry: match[4] });
    else unnamedInside++;
  }
  const looked = listed.slice(0, 80);
  const states = await mapStates(display, looked.map((w) => w.id));
  // Unnamed top-level windows that are not on the screen are the toolkits' own helpers.
  const shown = looked.filter((w, i) => w.name !== undefined || states[i] === 'IsViewable');
  const lines = looked.flatMap((w, i) => {
    if (w.name === undefined && states[i] !== 'IsViewable') return [];
    const title = w.name === undefined ? '(no name)' : JSON.stringify(w.name);
    const where = w.depth === 1 ? 'top-level' : `inside, depth ${w.depth}`;
    return [`  ${'  '.repeat(w.depth - 1)}${w.id} ${title} ${w.geometry} ${states[i]} (${where})`];
  });
  if (listed.length > looked.length) lines.push(`  … and ${listed.length - looked.length} more not looked at`);
  const hidden = looked.length - shown.length;
  if (hidden) lines.push(`  (${hidden} unnamed top-level windows not on the screen left out)`);
  if (unnamedInside) lines.push(`  (${unnamedInside} unnamed windows inside them left out)`);
  return lines.length ? lines : ['  (no windows)'];
}

async function mapStates(display, ids) {
  const states = new Array(ids.length).fill('');
  let next = 0;
  const worker = async () => {
    while (next < ids.length) {
      const index = next++;
      try {
        const info = await xwininfo(display, ['-id', ids[index]]);
        states[index] = (info.match(/Map State: (\w+)/) || [, 'unknown'])[1];
      } catch {
        states[index] = 'gone';
      }
    }
  };
  await Promise.all(Array.from({ length: 8 }, worker));
  return states;
}

// ---- the whole picture ----

function describeStream(label, ring) {
  if (ring.total === 0) return [`  ${label}: nothing`];
  const lines = ring.tail(TAIL_LINES);
  const of = ring.total > ring.size ? ` (of ${ring.total} characters, the first ones not kept)` : '';
  return [`  ${label}, its last ${lines.length} lines${of}:`, ...lines.map((line) => `    | ${line}`)];
}

// The text a timed-out wait adds to its failure.
export async function diagnostics() {
  const lines = ['--- the test\'s programs and displays when the wait gave up ---'];
  try {
    const recent = programs.slice(-8);
    if (programs.length > recent.length) lines.push(`(${programs.length - recent.length} earlier programs left out)`);
    if (programs.length === 0) lines.push('no program started yet');
    // What an ended program wrote last is read before it is shown; a helper process that
    // outlived it may hold its streams open, so this is not waited for long.
    const ended = recent.filter((child) => !isRunning(child)).map((child) => child.streamsEnded);
    let timer;
    await Promise.race([Promise.all(ended), new Promise((resolve) => (timer = setTimeout(resolve, 2000)))]);
    clearTimeout(timer);
    for (const child of recent) {
      const [binary, ...args] = child.command;
      lines.push(`program ${basename(binary)} ${JSON.stringify(args)} pid ${child.pid} on ${child.display}: ${describeState(child)}`);
      if (isRunning(child)) lines.push(`  processes: ${describeProcesses(await processTree(child.pid).catch(() => []))}`);
      lines.push(...describeStream('stdout', child.stdoutRing), ...describeStream('stderr', child.stderrRing));
    }
    for (const display of displays) {
      lines.push(`windows on display ${display}:`, ...(await describeWindows(display)));
    }
  } catch (error) {
    lines.push(`(the diagnostics failed: ${error.message})`);
  }
  return lines.join('\n');
}

// The error a wait for `what` throws after `waited` ms: its reason, then the diagnostics.
export async function timedOut(what, waited, detail = '') {
  return new Error(`timed out waiting for ${what} (after ${seconds(waited)})${detail ? `; ${detail}` : ''}\n${await diagnostics()}`);
}
