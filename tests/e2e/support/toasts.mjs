// What the page's download and print flows tell the user and the console, as a test page sees it:
// RECORD_TOASTS (a page script) keeps every toast's text and every console line from then on, and
// toastsSoFar / consoleSoFar read them back through the page's orders.

// The program's toasts are divs that it appends to the body, above everything (z-index 999999).
export const RECORD_TOASTS = `
  window.__toasts = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType === 1 && node.style.zIndex === '999999') window.__toasts.push(node.textContent);
      }
    }
  }).observe(document.body, {childList: true});
  window.__console = [];
  for (const level of ['log', 'error']) {
    const write = console[level].bind(console);
    console[level] = (...args) => {
      window.__console.push(args.map((arg) => (arg instanceof Error ? arg.message : String(arg))).join(' '));
      write(...args);
    };
  }
`;

export async function toastsSoFar(origin) {
  return (await origin.run('return window.__toasts;')).ok;
}

export async function consoleSoFar(origin) {
  return (await origin.run('return window.__console;')).ok;
}
