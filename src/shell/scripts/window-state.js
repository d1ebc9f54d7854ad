// The window-state service's namespace, window.__hostShell.windowState.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.windowState) return;
  var invoke = api.core.invoke;

  // The aspects of a window's state, combined as bit flags.
  var StateFlags = Object.freeze({
    SIZE: 1,
    POSITION: 2,
    MAXIMIZED: 4,
    VISIBLE: 8,
    DECORATIONS: 16,
    FULLSCREEN: 32,
    ALL: 63,
  });

  function flagsOrAll(flags) {
    return flags === undefined ? StateFlags.ALL : flags;
  }

  var windowState = Object.freeze({
    StateFlags: StateFlags,
    saveWindowState: function (flags) {
      return invoke('plugin:window-state|save_window_state', {flags: flagsOrAll(flags)});
    },
    restoreState: function (label, flags) {
      return invoke('plugin:window-state|restore_state', {label: String(label), flags: flagsOrAll(flags)});
    },
    // The name of the file the service keeps its state in.
    filename: function () {
      return invoke('plugin:window-state|filename', {});
    },
  });

  Object.defineProperty(api, 'windowState', {
    value: windowState,
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
