// Bridge: the desktop API object, the user agent, downloads, printing, toasts and shortcuts.
// Runs when the document is created, before it has a root element: the API object is there at
// once, and what needs the root waits for it.
(function () {
  'use strict';

  var originalUserAgent = navigator.userAgent;
  var NOT_AVAILABLE = 'The desktop shell is not available';
  var SHELL_WORD = 'BrenvoShell';

  function detectPlatform() {
    var navigatorPlatform = navigator.platform || '';
    function mentions(word) {
      return navigatorPlatform.indexOf(word) !== -1 || originalUserAgent.indexOf(word) !== -1;
    }
    if (mentions('Mac')) return 'darwin';
    if (mentions('Win')) return 'win32';
    return 'linux';
  }

  var platform = detectPlatform();

  // Looked up at every use, so a page API that arrives after this script is still found.
  function getInvoke() {
    var shell = window.__hostShell;
    var core = shell && shell.core;
    var invoke = core && core.invoke;
    return typeof invoke === 'function' ? invoke : null;
  }

  function callNative(cmd, args) {
    var invoke = getInvoke();
    if (!invoke) return Promise.reject(new Error(NOT_AVAILABLE));
    return invoke(cmd, args === undefined ? {} : args);
  }

  // For the commands whose answer nobody reads.
  function sendIfPresent(cmd, args) {
    var invoke = getInvoke();
    if (invoke) invoke(cmd, args);
  }

  var desktopAPI = {
    isElectron: true,
    isDesktopShell: true,
    platform: platform,
    oauthViaBrowser: platform === 'darwin' || platform === 'win32',
    workspaceTabs: true,
    turnstileFrames: true,
    watchFolder: true,
    pickWatchFolder: function () {
      return callNative('pick_watch_folder', {});
    },
    watchFolderStatus: function () {
      return callNative('watch_folder_status', {});
    },
    clearWatchFolder: function () {
      return callNative('clear_watch_folder', {});
    },
    scanWatchFolder: function () {
      return callNative('scan_watch_folder', {});
    },
    readWatchFile: function (relPath) {
      return callNative('read_watch_file', {relPath: relPath});
    },
    openExternal: function (url) {
      sendIfPresent('open_external', {url: url});
    },
    printPdf: function (url) {
      if (typeof window.__desktopPrint === 'function') window.__desktopPrint(url);
    },
    openOAuthWindow: function (url) {
      sendIfPresent('open_oauth_window', {url: url});
    },
    setBadgeCount: function (count) {
      var invoke = getInvoke();
      if (invoke) Promise.resolve(invoke('set_badge_count', {count: count})).catch(function () {});
    },
    mailtoHandler: platform === 'darwin' || platform === 'win32',
    getDefaultMailApp: function () {
      var invoke = getInvoke();
      return invoke ? invoke('default_mail_app_status') : Promise.reject(new Error(NOT_AVAILABLE));
    },
    setDefaultMailApp: function () {
      var invoke = getInvoke();
      return invoke ? invoke('set_default_mail_app') : Promise.reject(new Error(NOT_AVAILABLE));
    },
    minimize: function () {
      sendIfPresent('window_minimize');
    },
    maximize: function () {
      sendIfPresent('window_maximize');
    },
    close: function () {
      sendIfPresent('window_close');
    },
  };

  window.electronAPI = desktopAPI;
  window.desktopAPI = desktopAPI;

  // Runs fn once the document has its root element.
  function whenRootExists(fn) {
    if (document.documentElement) {
      fn(document.documentElement);
      return;
    }
    var observer = new MutationObserver(function () {
      if (!document.documentElement) return;
      observer.disconnect();
      fn(document.documentElement);
    });
    observer.observe(document, {childList: true});
  }

  whenRootExists(function (root) {
    root.classList.add('electron');
  });

  try {
    Object.defineProperty(navigator, 'userAgent', {
      configurable: true,
      get: function () {
        return originalUserAgent + ' Electron/' + SHELL_WORD;
      },
    });
  } catch (ignored) {
    // The root class remains the signal.
  }

  // Toasts.

  function showToast(message, isError) {
    var parent = document.body || document.documentElement;
    if (!parent) return;
    var toast = document.createElement('div');
    toast.textContent = message;
    toast.style.cssText = 'position:fixed;bottom:24px;left:50%;transform:translateX(-50%);background:#1a1c20;' +
        'color:' + (isError ? '#c45c5c' : '#e8e6e1') + ';padding:10px 20px;border-radius:8px;' +
        'border:1px solid #252729;font-size:13px;z-index:999999;opacity:0;transition:opacity 0.3s;' +
        'pointer-events:none;';
    parent.appendChild(toast);
    requestAnimationFrame(function () {
      toast.style.opacity = '1';
    });
    setTimeout(function () {
      toast.style.opacity = '0';
      setTimeout(function () {
        toast.remove();
      }, 300);
    }, 3000);
  }

  // File names and bytes.

  // Relative addresses are taken from the origin's root, not from the page's own path.
  function resolveAgainstOrigin(url) {
    return new URL(url, window.location.origin);
  }

  function filenameFromUrl(url) {
    try {
      var pieces = resolveAgainstOrigin(url).pathname.split('/');
      return pieces[pieces.length - 1] || 'download';
    } catch (ignored) {
      return 'download';
    }
  }

  function filenameFromHeaders(response, fallback) {
    var disposition = response.headers.get('content-disposition') || '';
    var match = /filename[*]?=(?:UTF-8''|"?)([^";]+)"?/i.exec(disposition);
    if (match) return decodeURIComponent(match[1].trim());
    return fallback || 'download';
  }

  // Base64 of a file as its bytes arrive: each piece of the body is encoded when it comes (its
  // last one or two bytes wait for the next piece, so that the texts join into the text of the
  // whole), and the page never holds up its input for the encoding of a whole file at once.
  function Base64Encoder() {
    this.texts = [];
    this.carry = new Uint8Array(0);
    this.byteLength = 0;
  }

  Base64Encoder.prototype.add = function (piece) {
    this.byteLength += piece.length;
    var bytes = piece;
    if (this.carry.length) {
      bytes = new Uint8Array(this.carry.length + piece.length);
      bytes.set(this.carry);
      bytes.set(piece, this.carry.length);
    }
    var whole = bytes.length - (bytes.length % 3);
    if (whole) this.texts.push(bytesToBase64(bytes.subarray(0, whole)));
    this.carry = bytes.slice(whole);
  };

  // The texts that, joined, are the Base64 of the whole file; left unjoined, as the transport can
  // carry them as they are.
  Base64Encoder.prototype.finish = function () {
    if (this.carry.length) this.texts.push(bytesToBase64(this.carry));
    this.carry = new Uint8Array(0);
    return this.texts;
  };

  function bytesToBase64(bytes) {
    var CHUNK = 8192;
    var chunks = [];
    for (var start = 0; start < bytes.length; start += CHUNK) {
      chunks.push(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK)));
    }
    return btoa(chunks.join(''));
  }

  // Reads the body piece by piece into the encoder; resolves with the encoder once it is all in.
  function encodeBody(response) {
    var encoder = new Base64Encoder();
    if (!response.body || typeof response.body.getReader !== 'function') {
      return response.arrayBuffer().then(function (buffer) {
        encoder.add(new Uint8Array(buffer));
        return encoder;
      });
    }
    var reader = response.body.getReader();
    function next() {
      return reader.read().then(function (result) {
        if (result.done) return encoder;
        encoder.add(result.value);
        return next();
      });
    }
    return next();
  }

  // The native side rejects with plain text; fetch and the page reject with Errors.
  function failureMessage(failure) {
    if (failure && failure.message) return String(failure.message);
    if (failure) return String(failure);
    return '';
  }

  // Fetches url with the page's own credentials; resolves with {name, base64}, the bytes
  // encoded as they arrived (a list of texts that join into the file's Base64).
  function fetchFile(address, fallbackName, logProgress) {
    return fetch(address, {credentials: 'same-origin'}).then(function (response) {
      if (logProgress) console.log('[Download] Response:', response.status);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      var name = filenameFromHeaders(response, fallbackName);
      return encodeBody(response).then(function (encoder) {
        if (logProgress) console.log('[Download] Got', encoder.byteLength, 'bytes as', name);
        return {name: name, base64: encoder.finish()};
      });
    });
  }

  function sendFile(cmd, file) {
    var invoke = getInvoke();
    if (!invoke) throw new Error(NOT_AVAILABLE);
    // The Base64 alphabet needs no escaping in JSON, so the arguments' text is the file name's
    // JSON and the texts as they are: nothing joins or rescans tens of MiB in the page.
    var core = window.__hostShell && window.__hostShell.core;
    if (core && typeof core.invokeJsonParts === 'function') {
      var parts = ['{"filename":' + JSON.stringify(String(file.name)) + ',"dataB64":"'];
      return core.invokeJsonParts(cmd, parts.concat(file.base64, ['"}']));
    }
    return invoke(cmd, {filename: file.name, dataB64: file.base64.join('')});
  }

  window.__desktopDownload = function (url, hintedName) {
    if (!url || url === '#') return;
    var address = resolveAgainstOrigin(url).href;
    var fallbackName = hintedName ? hintedName : filenameFromUrl(url);
    console.log('[Download] Starting:', address);
    showToast('Downloading...', false);
    fetchFile(address, fallbackName, true)
        .then(function (file) {
          return sendFile('save_to_downloads', file);
        })
        .then(function (savedName) {
          console.log('[Download] Saved:', savedName);
          showToast('Saved to Downloads/' + savedName, false);
        })
        .catch(function (failure) {
          var message = failureMessage(failure);
          if (message.indexOf('cancelled') !== -1) {
            console.log('[Download] User cancelled save dialog');
            return;
          }
          console.error('[Download] Failed:', failure);
          showToast('Download failed: ' + message, true);
        });
  };

  window.__desktopPrint = function (url, hintedName) {
    if (!url || url === '#') return;
    var address = resolveAgainstOrigin(url).href;
    var fallbackName = hintedName ? hintedName : filenameFromUrl(url);
    showToast('Opening print\u2026', false);
    fetchFile(address, fallbackName, false)
        .then(function (file) {
          return sendFile('print_pdf', file);
        })
        .catch(function (failure) {
          console.error('[Print] Failed:', failure);
          showToast('Print failed: ' + failureMessage(failure), true);
        });
  };

  // The web engine's own downloads (an address answered as an attachment, which no link above
  // led to) and prints (window.print()) are carried out by the program, which tells the page how
  // each goes with these: the same toasts and console lines as the page's own flows above.
  window.__desktopEngineDownload = function (stage, detail) {
    if (stage === 'started') {
      console.log('[Download] Starting:', detail);
      showToast('Downloading...', false);
    } else if (stage === 'saved') {
      console.log('[Download] Saved:', detail);
      showToast('Saved to Downloads/' + detail, false);
    } else if (stage === 'cancelled') {
      console.log('[Download] User cancelled save dialog');
    } else if (stage === 'failed') {
      console.error('[Download] Failed:', detail);
      showToast('Download failed: ' + detail, true);
    }
  };

  window.__desktopEnginePrint = function (stage, detail) {
    if (stage === 'started') {
      showToast('Opening print\u2026', false);
    } else if (stage === 'failed') {
      console.error('[Print] Failed:', detail);
      showToast('Print failed: ' + detail, true);
    }
  };

  // Download links: taken over so that the web view never handles them itself.

  function patchDownloadLinks() {
    var links = document.querySelectorAll('a[download], a[href*="/download"]');
    for (var i = 0; i < links.length; i++) {
      var link = links[i];
      if (link.hasAttribute('data-desktop-patched')) continue;
      var name = link.getAttribute('download') || '';
      link.removeAttribute('download');
      if (name) link.setAttribute('data-desktop-name', name);
      link.setAttribute('data-desktop-patched', '1');
      link.addEventListener('click', onDownloadLinkClick);
    }
  }

  function onDownloadLinkClick(event) {
    event.preventDefault();
    event.stopPropagation();
    var link = event.currentTarget;
    window.__desktopDownload(link.getAttribute('href'), link.getAttribute('data-desktop-name') || '');
  }

  whenRootExists(function (root) {
    patchDownloadLinks();
    // Attribute changes are not watched, so the marks written above do not wake it again.
    new MutationObserver(patchDownloadLinks).observe(root, {childList: true, subtree: true});
  });

  // Keyboard shortcuts, with Command on macOS and Ctrl elsewhere.

  var SEARCH_FIELD = '#search-input, #email-search, [name="search"], input[type="search"]';
  var ZOOM_STEP = 0.1;
  var ZOOM_MIN = 0.5;
  var ZOOM_MAX = 2.0;

  function currentZoom() {
    return parseFloat(document.body.style.zoom) || 1;
  }

  function setZoom(value) {
    document.body.style.zoom = String(value);
  }

  document.addEventListener('keydown', function (event) {
    var modifier = platform === 'darwin' ? event.metaKey : event.ctrlKey;
    if (!modifier) return;
    switch (event.key) {
      case 'r':
      case 'R':
        event.preventDefault();
        window.location.reload();
        break;
      case 'l':
      case 'L': {
        var field = document.querySelector(SEARCH_FIELD);
        if (!field) break;
        event.preventDefault();
        field.focus();
        if (typeof field.select === 'function') field.select();
        break;
      }
      case '=':
      case '+':
        if (!document.body) break;
        event.preventDefault();
        setZoom(Math.min(currentZoom() + ZOOM_STEP, ZOOM_MAX));
        break;
      case '-':
        if (!document.body) break;
        event.preventDefault();
        setZoom(Math.max(currentZoom() - ZOOM_STEP, ZOOM_MIN));
        break;
      case '0':
        if (!document.body) break;
        event.preventDefault();
        setZoom('1');
        break;
      case 'p':
      case 'P':
        // The program takes window.print() and hands the page on as a PDF.
        event.preventDefault();
        window.print();
        break;
      case '[':
        event.preventDefault();
        window.history.back();
        break;
      case ']':
        event.preventDefault();
        window.history.forward();
        break;
    }
  });
})();
