// The dialog service's namespace, window.__hostShell.dialog.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.dialog) return;
  var invoke = api.core.invoke;

  function messageOptions(message, options) {
    var opts = typeof options === 'string' ? {title: options} : Object.assign({}, options);
    return {
      message: String(message),
      title: opts.title === undefined ? null : opts.title,
      kind: opts.kind === undefined ? null : opts.kind,
      okLabel: opts.okLabel === undefined ? null : opts.okLabel,
      cancelLabel: opts.cancelLabel === undefined ? null : opts.cancelLabel,
    };
  }

  var dialog = Object.freeze({
    // Resolves with the chosen path(s), or null when the user cancels.
    open: function (options) {
      return invoke('plugin:dialog|open', {options: Object.assign({}, options)});
    },
    save: function (options) {
      return invoke('plugin:dialog|save', {options: Object.assign({}, options)});
    },
    message: function (message, options) {
      return invoke('plugin:dialog|message', messageOptions(message, options));
    },
    ask: function (message, options) {
      return invoke('plugin:dialog|ask', messageOptions(message, options));
    },
    confirm: function (message, options) {
      return invoke('plugin:dialog|confirm', messageOptions(message, options));
    },
  });

  Object.defineProperty(api, 'dialog', {value: dialog, enumerable: true, writable: false, configurable: false});
})();
