// Loading bar: a thin copper strip under the title bar while a page leaves or while the page
// asks for it with __brenvoLoading(true). Every run adds its own bar. A navigation that ends
// without a new document (the program dispatches brenvo:navigation-kept) leaves the page as it
// was: every bar that leaving showed hides again.
(function () {
  'use strict';

  var STYLE =
      '@keyframes brenvo-loading-slide { 0% { transform: translateX(-100%); }' +
      ' 100% { transform: translateX(100%); } }\n' +
      '#brenvo-loading-bar { position: fixed; top: 30px; left: 0; right: 0; height: 1px; z-index: 100000;' +
      ' overflow: hidden; opacity: 0; transition: opacity 0.2s; pointer-events: none; }\n' +
      '#brenvo-loading-bar.active { opacity: 1; }\n' +
      '#brenvo-loading-bar .bar { width: 40%; height: 100%;' +
      ' background: linear-gradient(90deg, transparent, #b87a45, transparent);' +
      ' animation: brenvo-loading-slide 3s ease-in-out infinite; }\n';

  var style = document.createElement('style');
  style.textContent = STYLE;
  var loadingBar = document.createElement('div');
  loadingBar.id = 'brenvo-loading-bar';
  loadingBar.innerHTML = '<div class="bar"></div>';

  function show(visible) {
    if (visible) {
      loadingBar.classList.add('active');
    } else {
      loadingBar.classList.remove('active');
    }
  }

  window.addEventListener('beforeunload', function () {
    show(true);
  });
  window.addEventListener('load', function () {
    show(false);
  });
  window.addEventListener('brenvo:navigation-kept', function () {
    show(false);
  });
  window.__brenvoLoading = function (visible) {
    show(visible);
  };

  // @prelude whenHeadAndBodyExist

  whenHeadAndBodyExist(function () {
    document.head.appendChild(style);
    document.body.appendChild(loadingBar);
  });
})();
