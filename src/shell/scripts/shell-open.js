// The shell-open service's namespace, window.__hostShell.shell, and its link handler: a click on
// (or inside) a link with target "_blank" to a web, mail or telephone address opens it with the
// system's handler instead of asking for a new window.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.shell) return;
  var invoke = api.core.invoke;

  var OPENABLE = /^(?:https?:\/\/|mailto:|tel:)/i;

  var shell = Object.freeze({
    // Hands path (a URL) to the system's default handler for it.
    open: function (path, openWith) {
      var args = {path: path};
      if (openWith !== undefined) args['with'] = openWith;
      return invoke('plugin:shell|open', args);
    },
  });

  Object.defineProperty(api, 'shell', {value: shell, enumerable: true, writable: false, configurable: false});

  // Bubble phase on window, so a page handler that takes the click (and prevents its default
  // or stops it) keeps it.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented) return;
    var origin = event.target;
    if (!origin || typeof origin.closest !== 'function') return;
    var link = origin.closest('a');
    if (!link || link.target !== '_blank') return;
    var href = link.href;
    if (typeof href !== 'string' || !OPENABLE.test(href)) return;
    event.preventDefault();
    shell.open(href).catch(function () {});
  });
})();
