// The deep-link service's namespace, window.__hostShell.deepLink.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.deepLink) return;
  var invoke = api.core.invoke;

  var deepLink = Object.freeze({
    // The URLs of the registered schemes that started the program, or null.
    getCurrent: function () {
      return invoke('plugin:deep-link|get_current', {});
    },
    // handler(urls) for every later delivery; resolves with a function that stops listening.
    onOpenUrl: function (handler) {
      return api.event.listen('deep-link://new-url', function (event) {
        handler(event.payload);
      });
    },
    isRegistered: function (protocol) {
      return invoke('plugin:deep-link|is_registered', {protocol: protocol});
    },
    register: function (protocol) {
      return invoke('plugin:deep-link|register', {protocol: protocol});
    },
    unregister: function (protocol) {
      return invoke('plugin:deep-link|unregister', {protocol: protocol});
    },
  });

  Object.defineProperty(api, 'deepLink', {value: deepLink, enumerable: true, writable: false, configurable: false});
})();
