// About dialog: the mark, the version and a fresh update check, opened by the page through
// __brenvoShowAbout(). Closes on Escape or on a click outside the dialog box.
(function () {
  'use strict';

  var FEED_URL = '@BRENVO_UPDATE_FEED_URL@';
  var CURRENT_VERSION = '@BRENVO_VERSION@';

  var STYLE =
      '#brenvo-about-overlay { position: fixed; top: 0; left: 0; right: 0; bottom: 0;' +
      ' background: rgba(0,0,0,0.6); z-index: 200000; display: none; align-items: center;' +
      ' justify-content: center; backdrop-filter: blur(4px); }\n' +
      '#brenvo-about-overlay.visible { display: flex; }\n' +
      '#brenvo-about-dialog { background: #141619; border: 1px solid #252729; border-radius: 12px;' +
      " padding: 32px 40px; text-align: center; font-family: 'DM Sans', sans-serif; min-width: 280px;" +
      ' box-shadow: 0 20px 60px rgba(0,0,0,0.5); }\n' +
      '#brenvo-about-dialog .about-mark { width: 64px; height: 64px; margin: 0 auto 16px; }\n' +
      "#brenvo-about-dialog .about-name { font-family: 'IBM Plex Mono', monospace; font-size: 18px;" +
      ' font-weight: 500; color: #78756f; letter-spacing: 0.08em; margin-bottom: 4px; }\n' +
      '#brenvo-about-dialog .about-name .sep { color: #b87a45; }\n' +
      '#brenvo-about-dialog .about-version { font-size: 13px; color: #6b6862; margin-bottom: 16px; }\n' +
      '#brenvo-about-dialog .about-copy { font-size: 11px; color: #4a4844; margin-bottom: 0; }\n' +
      '#brenvo-about-dialog .about-update { font-size: 12px; color: #6b6862; margin: 12px 0 0;' +
      ' min-height: 16px; }\n' +
      '#brenvo-about-dialog .about-update a { color: #b87a45; text-decoration: none; }\n' +
      '#brenvo-about-dialog .about-update a:hover { text-decoration: underline; }\n';

  var MARK =
      '<svg class="about-mark" xmlns="http://www.w3.org/2000/svg" viewBox="6 -2 88 93" fill="none">' +
      '<defs><radialGradient id="glow-about" cx="50" cy="58" r="30" gradientUnits="userSpaceOnUse">' +
      '<stop offset="0%" stop-color="#b87a45" stop-opacity="0.25"/>' +
      '<stop offset="100%" stop-color="#b87a45" stop-opacity="0"/>' +
      '</radialGradient></defs>' +
      '<circle cx="50" cy="58" r="28" fill="url(#glow-about)"/>' +
      '<circle cx="50" cy="28" r="5" fill="#b87a45"/>' +
      '<circle cx="50" cy="58" r="5" fill="#b87a45"/>' +
      '<circle cx="20" cy="58" r="5" fill="#b87a45"/>' +
      '<circle cx="80" cy="58" r="5" fill="#b87a45"/>' +
      '<circle cx="50" cy="88" r="5" fill="#78756f"/>' +
      '<line x1="50" y1="33" x2="50" y2="53" stroke="#78756f" stroke-width="2"/>' +
      '<line x1="50" y1="63" x2="50" y2="83" stroke="#78756f" stroke-width="2"/>' +
      '<line x1="45" y1="58" x2="25" y2="58" stroke="#78756f" stroke-width="2"/>' +
      '<line x1="75" y1="58" x2="55" y2="58" stroke="#78756f" stroke-width="2"/>' +
      '</svg>';

  // Fixed markup only: feed values go in later as text nodes and properties.
  var DIALOG =
      '<div id="brenvo-about-dialog">' + MARK +
      '<div class="about-name">BRENVO<span class="sep">_</span>HQ</div>' +
      '<div class="about-version">Version @BRENVO_VERSION@</div>' +
      '<div class="about-update" id="brenvo-update-status"></div>' +
      '<p class="about-copy">&copy; 2026 @BRENVO_PRODUCT_NAME@</p>' +
      '</div>';

  var style = document.createElement('style');
  style.textContent = STYLE;
  var overlay = document.createElement('div');
  overlay.id = 'brenvo-about-overlay';
  overlay.innerHTML = DIALOG;
  var statusLine = overlay.querySelector('#brenvo-update-status');

  // @prelude _isNewer

  // @prelude openExternally

  function checkForUpdates() {
    statusLine.textContent = 'Checking for updates...';
    fetch(FEED_URL, {credentials: 'omit', cache: 'no-cache'})
        .then(function (response) {
          return response.json();
        })
        .then(function (feed) {
          var version = feed.version;
          if (version !== undefined && version !== null) {
            if (typeof version !== 'string') throw new TypeError('The feed version is not text');
            if (_isNewer(version, CURRENT_VERSION)) {
              showUpdate(version, feed.url);
              return;
            }
          }
          statusLine.textContent = "You're up to date";
        })
        .catch(function () {
          statusLine.textContent = '';
        });
  }

  function showUpdate(version, address) {
    statusLine.textContent = 'Update available: v' + version;
    if (!address) return;
    statusLine.appendChild(document.createTextNode(' \u2014 '));
    var link = document.createElement('a');
    link.href = '#';
    link.textContent = 'Download';
    link.addEventListener('click', function (event) {
      event.preventDefault();
      openExternally(address);
    });
    statusLine.appendChild(link);
  }

  overlay.addEventListener('click', function (event) {
    if (event.target === overlay) overlay.classList.remove('visible');
  });

  document.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape' || !overlay.classList.contains('visible')) return;
    event.preventDefault();
    overlay.classList.remove('visible');
  });

  window.__brenvoShowAbout = function () {
    overlay.classList.add('visible');
    checkForUpdates();
  };

  // @prelude whenHeadAndBodyExist

  whenHeadAndBodyExist(function () {
    document.head.appendChild(style);
    document.body.appendChild(overlay);
  });
})();
