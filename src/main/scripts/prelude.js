// Helpers that several page-script sections use, written once. A section asks for one with a
// line "// @prelude <name>"; the join step (cmake/JoinScripts.cmake) puts the helper's text there,
// at that line's indentation, inside the section's own function. Each section so carries its own
// copy: the sections share no variables (a shared helper would have to be a property of window,
// which the pages would see), and TITLE_BAR_SCRIPT runs the title-bar and loading-bar sections
// without the others. Only the sections that use a helper get it.
//
// Each helper runs from "// @helper <name>" to the next one; this text above the first is not
// copied. whenHeadAndBodyExist gives up at DOMContentLoaded, so a document that never gets a
// body (an image, an SVG file) does not keep its observer.

// @helper whenHeadAndBodyExist
// The initialization script runs before the document has a head and a body.
function whenHeadAndBodyExist(fn) {
  function ready() {
    return document.head && document.body;
  }
  if (ready()) {
    fn();
    return;
  }
  var observer = new MutationObserver(function () {
    if (!ready()) return;
    stop();
    fn();
  });
  function stop() {
    observer.disconnect();
    document.removeEventListener('DOMContentLoaded', onParsed);
  }
  function onParsed() {
    stop();
    if (ready()) fn();
  }
  observer.observe(document, {childList: true, subtree: true});
  document.addEventListener('DOMContentLoaded', onParsed);
}

// @helper _isNewer
// True when the dotted version remote is newer than local; only the first three numbers
// count, and a missing or non-numeric piece counts 0.
function _isNewer(remote, local) {
  var remoteParts = remote.split('.').map(Number);
  var localParts = local.split('.').map(Number);
  for (var i = 0; i < 3; i++) {
    var r = remoteParts[i] || 0;
    var l = localParts[i] || 0;
    if (r > l) return true;
    if (r < l) return false;
  }
  return false;
}

// @helper openExternally
function openExternally(address) {
  var api = window.electronAPI;
  if (api && typeof api.openExternal === 'function') api.openExternal(address);
}
