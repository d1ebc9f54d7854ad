// The built page-script texts, from the paths the ctest entry passes in.
import { readFileSync } from 'node:fs';

function requiredPath(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the page tests through ctest (test name page_scripts)`);
  return value;
}

function read(path) {
  return readFileSync(path, 'utf8');
}

export const bridgeScript = read(requiredPath('BRENVO_BRIDGE_SCRIPT'));
export const titleBarScript = read(requiredPath('BRENVO_TITLE_BAR_SCRIPT'));
// The Qt shell's native transport (the page end of its web channel).
export const transportScript = read(requiredPath('BRENVO_TRANSPORT_SCRIPT'));

// core, deepLink, dialog, notification, shell, windowState: the order the shell adds them in.
export const globalApiScripts = requiredPath('BRENVO_GLOBAL_API_SCRIPTS').split(':').map(read);
export const [coreScript] = globalApiScripts;
export const namespaceScripts = globalApiScripts.slice(1);

// The sections are joined by one LF after each section's final CR LF.
export const bridgeSections = bridgeScript
  .split('\r\n\n')
  .map((section, i, all) => (i < all.length - 1 ? section + '\r\n' : section));
