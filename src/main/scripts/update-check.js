// Start-up update check: ten seconds after the document starts, read the update feed once and,
// when it names a newer version, show a banner under the title bar with a download link.
(function () {
  'use strict';

  var FEED_URL = '@BRENVO_UPDATE_FEED_URL@';
  var CURRENT_VERSION = '@BRENVO_VERSION@';
  var CHECK_DELAY_MS = 10000;

  var BANNER_STYLE =
      'position:fixed;top:30px;left:0;right:0;z-index:99997;background:#1a1612;' +
      'border-bottom:1px solid #252729;padding:8px 16px;display:flex;align-items:center;' +
      'justify-content:center;gap:12px;font-family:"IBM Plex Mono", monospace;font-size:11px;' +
      'letter-spacing:0.06em;color:#a8a5a0;';
  var LINK_STYLE = 'color:#b87a45;text-decoration:underline;margin-left:4px;';
  var CLOSE_STYLE = 'background:none;border:none;color:#6b6862;cursor:pointer;font-size:14px;' +
      'margin-left:8px;padding:2px 6px;';

  // @prelude _isNewer

  // Prefers the bridge's platform value; looks at the user agent alone otherwise.
  function _platform() {
    var api = window.electronAPI;
    if (api && api.platform) return api.platform;
    var userAgent = navigator.userAgent;
    if (userAgent.indexOf('Win') !== -1) return 'win32';
    if (userAgent.indexOf('Mac') !== -1) return 'darwin';
    return 'linux';
  }

  // @prelude openExternally

  function span(text, color) {
    var element = document.createElement('span');
    if (color) element.style.color = color;
    element.textContent = text;
    return element;
  }

  function buildBanner(version, target) {
    var banner = document.createElement('div');
    banner.id = 'brenvo-update-banner';
    banner.style.cssText = BANNER_STYLE;
    banner.appendChild(span('\u25CF', '#5a9e6f'));
    banner.appendChild(span('@BRENVO_PRODUCT_NAME@ ' + version + ' is available'));
    if (target) {
      var link = document.createElement('a');
      link.href = '#';
      link.textContent = 'Download';
      link.style.cssText = LINK_STYLE;
      link.addEventListener('click', function (event) {
        event.preventDefault();
        openExternally(target);
      });
      banner.appendChild(link);
    }
    var close = document.createElement('button');
    close.textContent = '\u00D7';
    close.style.cssText = CLOSE_STYLE;
    close.addEventListener('click', function () {
      banner.remove();
    });
    banner.appendChild(close);
    return banner;
  }

  function checkOnce() {
    fetch(FEED_URL, {cache: 'no-store'})
        .then(function (response) {
          return response.json();
        })
        .then(function (feed) {
          var version = feed.version;
          if (!version || version === CURRENT_VERSION || !_isNewer(version, CURRENT_VERSION)) return;
          var downloads = feed.downloads;
          var target = (downloads && downloads[_platform()]) || feed.url;
          document.body.appendChild(buildBanner(version, target));
        })
        .catch(function () {});
  }

  setTimeout(checkOnce, CHECK_DELAY_MS);
})();
