// Title bar: the frameless window's drag strip with the word mark and the window buttons. Runs from the initialization script and again after every load; a document gets
// one bar.
(function () {
  'use strict';

  var STYLE =
      "@import url('https://fonts.googleapis.com/css2?family=IBM+Plex+Mono:wght@500&display=swap');\n" +
      '#electron-titlebar { position: fixed; top: 0; left: 0; right: 0; height: 30px; background: #141619;' +
      ' -webkit-app-region: drag; z-index: 99999; display: flex; align-items: center; justify-content: center;' +
      ' user-select: none; border-bottom: 1px solid #252729; }\n' +
      "#electron-titlebar-text { font-family: 'IBM Plex Mono', monospace; font-size: 12px; font-weight: 500;" +
      ' color: #6b6862; letter-spacing: 0.5px; pointer-events: none; }\n' +
      '#electron-titlebar-text .sep { color: #b87a45; }\n' +
      '.electron-titlebar-btn { -webkit-app-region: no-drag; width: 46px; height: 30px; border: none;' +
      ' background: transparent; color: #a8a5a0; font-size: 12px; cursor: pointer; display: flex;' +
      ' align-items: center; justify-content: center; transition: background 0.15s; }\n' +
      '.electron-titlebar-btn:hover { background: rgba(255,255,255,0.08); }\n' +
      '.electron-titlebar-btn.close:hover { background: #c45c5c; color: #fff; }\n' +
      'body { padding-top: 30px !important; }\n';

  var WORD_MARK = '<span id="electron-titlebar-text">BRENVO<span class="sep">_</span>HQ</span>';

  var WINDOW_BUTTONS =
      '<div style="position:absolute;right:0;top:0;display:flex;-webkit-app-region:no-drag;">' +
      '<button class="electron-titlebar-btn" title="Minimize" onclick="window.electronAPI.minimize()">' +
      '&#x2500;</button>' +
      '<button class="electron-titlebar-btn" title="Maximize" onclick="window.electronAPI.maximize()">' +
      '&#x25A1;</button>' +
      '<button class="electron-titlebar-btn close" title="Close" onclick="window.electronAPI.close()">' +
      '&#x2715;</button>' +
      '</div>';

  // The window is frameless everywhere; only macOS draws window controls of its own over it.
  function needsWindowButtons() {
    return (navigator.platform || '').indexOf('Mac') === -1 && navigator.userAgent.indexOf('Macintosh') === -1;
  }

  function insertTitleBar() {
    if (document.getElementById('electron-titlebar')) return;
    var style = document.createElement('style');
    style.textContent = STYLE;
    document.head.appendChild(style);
    var bar = document.createElement('div');
    bar.id = 'electron-titlebar';
    bar.setAttribute('data-drag-region', '');
    bar.innerHTML = WORD_MARK + (needsWindowButtons() ? WINDOW_BUTTONS : '');
    document.body.insertBefore(bar, document.body.firstChild);
  }

  // @prelude whenHeadAndBodyExist

  whenHeadAndBodyExist(insertTitleBar);
})();
