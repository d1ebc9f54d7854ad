// The harness's own failures: a wait that gives up tells what the test's programs last wrote,
// whether they still run or how they ended, and what the display shows; the start-up wait gives
// up at once when the program has ended. Stand-in programs (a shell, the drag source's window)
// take the program's place, so that the failures can be made on purpose.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';

import { OutputRing } from './support/diagnostics.mjs';
import { mainWindow, stop, track, waitUntil, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const session = useSession({ pages: {}, program: false });

// A shell in the program's place, with the program's environment.
function standIn(script) {
  return session.launch({ binary: '/bin/sh', args: ['-c', script], url: null });
}

const LINES = 'i=1; while [ $i -le 100 ]; do echo "line $i"; i=$((i + 1)); done';

for (const c of [
  { how: 'exits', script: `${LINES}; echo 'cannot go on' >&2; exit 3`, ended: 'exited with status 3' },
  { how: 'is killed', script: `${LINES}; echo 'cannot go on' >&2; kill -SEGV $$`, ended: 'was ended by signal SIGSEGV' },
]) {
  // Far beyond this test's own time limit: only a wait that gives up at once lets it pass.
  test(`a start wait gives up at once when the program ${c.how}, with the end of what it wrote`, { timeout: 60000 }, async () => {
    const program = standIn(c.script);
    await assert.rejects(mainWindow(session.display, 600000, { program, ceiling: 600000 }), (error) => {
      assert.match(error.message, /^timed out waiting for the window titled "Brenvo"/);
      assert.match(error.message, new RegExp(`the program ${c.ended}`));
      // The last lines of each stream, not the first.
      assert.match(error.message, /\| line 100\n/);
      assert.match(error.message, /\| line 61\n/);
      assert.doesNotMatch(error.message, /\| line 60\n/);
      assert.match(error.message, /stderr, its last 1 lines:\n {4}\| cannot go on/);
      return true;
    });
  });
}

test('a wait that gives up names the running program\'s processes and the display\'s windows', async () => {
  const program = standIn('echo started; exec sleep 60');
  const window = track(spawn(process.env.DRAG_SOURCE_BIN, ['/dev/null', '100', '100'], {
    env: { ...process.env, DISPLAY: session.display, QT_QPA_PLATFORM: 'xcb' },
    stdio: 'ignore',
  }));
  try {
    await waitUntil('the stand-in window', async () => (await windowsNamed(session.display, 'drag source')).length);
    await assert.rejects(waitUntil('something that never comes', () => false, 200), (error) => {
      assert.match(error.message, /^timed out waiting for something that never comes \(after \d+\.\d s\)/);
      assert.match(error.message, new RegExp(`program sh .* pid ${program.pid} on ${session.display}: is still running`));
      assert.match(error.message, new RegExp(`processes: ${program.pid} sleep S`));
      assert.match(error.message, /stdout, its last 1 lines:\n {4}\| started/);
      assert.match(error.message, new RegExp(`windows on display ${session.display}:`));
      assert.match(error.message, /0x[0-9a-f]+ "drag source" \d+x\d+\+\d+\+\d+ IsViewable \(top-level\)/);
      return true;
    });
    // The page reports' wait tells as much.
    await assert.rejects(session.origin.report('never', 200), /timed out waiting for the page's report "never".*\n.*is still running/s);
  } finally {
    await stop(window);
    await stop(program);
  }
});

test('each stream keeps its last characters and counts the ones before', () => {
  for (const c of [
    { pushes: ['abc', 'def'], limit: 10, text: 'abcdef', total: 6 },
    { pushes: ['abc', 'def', 'ghi'], limit: 5, text: 'efghi', total: 9 },
    { pushes: ['x'.repeat(20)], limit: 4, text: 'xxxx', total: 20 },
    { pushes: ['ab', '', 'cd'], limit: 3, text: 'bcd', total: 4 },
  ]) {
    const ring = new OutputRing(c.limit);
    for (const text of c.pushes) ring.push(text);
    assert.equal(ring.text(), c.text, JSON.stringify(c));
    assert.equal(ring.total, c.total, JSON.stringify(c));
  }
  const lines = new OutputRing(100);
  lines.push('one\ntwo\nthree\n');
  assert.deepEqual(lines.tail(2), ['two', 'three']);
});
