// The shell's core page API: window.__hostShell with invoke, events, the window, web view, path,
// app and resource helpers, and the drag handler for elements marked data-drag-region.
//
// Every call goes through the native transport, window.__hostShellTransport, looked up at the
// moment of the call:
//   send(cmd, argsJsonText, callback)   callback(ok, body) runs once; body is JSON text when ok,
//                                       the failure message otherwise; argsJsonText may also be a
//                                       list of texts that join into the JSON text
//   beginWindowMove()                   optional; asks the native side to move the window
// The transport buffers calls until its channel has connected, so a call made early in the
// document still reaches the native side.
(function () {
  'use strict';

  if (window.__hostShell) return;

  var NOT_AVAILABLE = 'The desktop shell is not available';

  function transport() {
    var candidate = window.__hostShellTransport;
    return candidate && typeof candidate.send === 'function' ? candidate : null;
  }

  function errorText(error) {
    if (error && error.message) return String(error.message);
    return String(error);
  }

  // Sends one call whose arguments are `argsText` (JSON text, or a list of texts that join into
  // it); resolves with the parsed JSON answer, rejects with the failure text as a plain string.
  function sendCall(cmd, argsText) {
    return new Promise(function (resolve, reject) {
      var channel = transport();
      if (!channel) {
        reject(NOT_AVAILABLE);
        return;
      }
      var settled = false;
      function answer(ok, body) {
        if (settled) return;
        settled = true;
        if (!ok) {
          reject(String(body));
          return;
        }
        if (body === undefined || body === null || body === '') {
          resolve(null);
          return;
        }
        try {
          resolve(JSON.parse(body));
        } catch (error) {
          reject('The desktop shell sent an answer that is not JSON: ' + errorText(error));
        }
      }
      try {
        channel.send(String(cmd), argsText, answer);
      } catch (error) {
        if (!settled) {
          settled = true;
          reject(errorText(error));
        }
      }
    });
  }

  function invoke(cmd, args) {
    var argsText;
    try {
      argsText = JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return sendCall(cmd, argsText === undefined ? 'null' : argsText);
  }

  // For a caller that holds large arguments as pieces of their JSON text already (a file's
  // Base64 as it was encoded): the pieces reach the transport unjoined.
  function invokeJsonParts(cmd, parts) {
    if (!Array.isArray(parts) || !parts.every(function (part) { return typeof part === 'string'; })) {
      return Promise.reject('invokeJsonParts takes a list of texts');
    }
    return sendCall(cmd, parts.slice());
  }

  // Events. Handlers stay in the page; the native side learns only the event name and the
  // handler's id, and delivers native events through deliverEvent below.
  var listeners = new Map();  // event name -> Map(id -> handler)
  var nextListenerId = 1;

  function addListener(name, handler) {
    var id = nextListenerId++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name).set(id, handler);
    return id;
  }

  function removeListener(name, id) {
    var handlers = listeners.get(name);
    if (!handlers) return;
    handlers.delete(id);
    if (handlers.size === 0) listeners.delete(name);
  }

  function deliverEvent(name, payload) {
    var handlers = listeners.get(name);
    if (!handlers) return;
    // Copy first: a handler may unlisten itself or add others while the event is delivered.
    Array.from(handlers).forEach(function (entry) {
      try {
        entry[1]({event: name, id: entry[0], payload: payload});
      } catch (error) {
        setTimeout(function () {
          throw error;
        });
      }
    });
  }

  function checkEventName(name) {
    if (typeof name !== 'string' || name === '') throw new TypeError('An event name must be a non-empty string');
  }

  function unlisten(name, id) {
    removeListener(name, id);
    return invoke('plugin:event|unlisten', {event: name, eventId: id});
  }

  function listen(name, handler) {
    try {
      checkEventName(name);
      if (typeof handler !== 'function') throw new TypeError('An event handler must be a function');
    } catch (error) {
      return Promise.reject(error);
    }
    var id = addListener(name, handler);
    return invoke('plugin:event|listen', {event: name, handler: id}).then(
        function () {
          return function () {
            return unlisten(name, id);
          };
        },
        function (failure) {
          removeListener(name, id);
          throw failure;
        });
  }

  function once(name, handler) {
    var stop = null;
    var done = false;
    return listen(name, function (event) {
      if (done) return;
      done = true;
      if (stop) stop().catch(function () {});
      handler(event);
    }).then(function (unlistenFn) {
      stop = unlistenFn;
      if (done) unlistenFn().catch(function () {});
      return unlistenFn;
    });
  }

  // Reaches this page's listeners and the native side; the native side never hands a page's
  // event to its own listeners of the shell's events.
  function emit(name, payload) {
    try {
      checkEventName(name);
    } catch (error) {
      return Promise.reject(error);
    }
    deliverEvent(name, payload);
    return invoke('plugin:event|emit', {event: name, payload: payload === undefined ? null : payload});
  }

  // Reaches the listeners of window or web view `target` only (this page's too, when it is the
  // target: the native side delivers it here like everywhere else).
  function emitTo(target, name, payload) {
    try {
      if (typeof target !== 'string' || target === '') throw new TypeError('A target must be a window or web view label');
      checkEventName(name);
    } catch (error) {
      return Promise.reject(error);
    }
    return invoke('plugin:event|emit_to', {target: target, event: name, payload: payload === undefined ? null : payload});
  }

  // A listener of the program's lifecycle events (plugin:app|register_listener); they arrive
  // as the page events "app://<event>".
  function listenApp(event, handler) {
    try {
      if (typeof event !== 'string' || event === '') throw new TypeError('An application event must be a non-empty string');
      if (typeof handler !== 'function') throw new TypeError('An event handler must be a function');
    } catch (error) {
      return Promise.reject(error);
    }
    var name = 'app://' + event;
    var id = addListener(name, function (delivered) {
      handler(delivered.payload);
    });
    return invoke('plugin:app|register_listener', {event: event, handler: id}).then(
        function () {
          return function () {
            removeListener(name, id);
            return invoke('plugin:app|remove_listener', {event: event, handler: id});
          };
        },
        function (failure) {
          removeListener(name, id);
          throw failure;
        });
  }

  function command(key) {
    return function () {
      return invoke(key, {});
    };
  }

  var windowCommands = {
    minimize: 'minimize',
    maximize: 'maximize',
    unmaximize: 'unmaximize',
    toggleMaximize: 'internal_toggle_maximize',
    close: 'close',
    hide: 'hide',
    show: 'show',
    setFocus: 'set_focus',
    isMaximized: 'is_maximized',
    isMinimized: 'is_minimized',
    isFullscreen: 'is_fullscreen',
    isFocused: 'is_focused',
    isVisible: 'is_visible',
    isDecorated: 'is_decorated',
    isResizable: 'is_resizable',
    title: 'title',
    theme: 'theme',
    scaleFactor: 'scale_factor',
    innerSize: 'inner_size',
    outerSize: 'outer_size',
    innerPosition: 'inner_position',
    outerPosition: 'outer_position',
    currentMonitor: 'current_monitor',
    primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors',
    cursorPosition: 'cursor_position',
    startDragging: 'start_dragging',
    getAll: 'get_all_windows',
    activityName: 'activity_name',
    sceneIdentifier: 'scene_identifier',
  };
  var windowApi = {};
  Object.keys(windowCommands).forEach(function (name) {
    windowApi[name] = command('plugin:window|' + windowCommands[name]);
  });
  windowApi.monitorFromPoint = function (x, y) {
    return invoke('plugin:window|monitor_from_point', {x: x, y: y});
  };

  var appApi = {
    name: command('plugin:app|name'),
    version: command('plugin:app|version'),
    identifier: command('plugin:app|identifier'),
    bundleType: command('plugin:app|bundle_type'),
    supportsMultipleWindows: command('plugin:app|supports_multiple_windows'),
    desktopVersion: command('plugin:app|desktop_version'),
    listen: listenApp,
  };

  var webviewApi = {
    getAll: command('plugin:webview|get_all_webviews'),
    position: command('plugin:webview|webview_position'),
    size: command('plugin:webview|webview_size'),
    toggleDevtools: command('plugin:webview|internal_toggle_devtools'),
  };

  var resourcesApi = {
    close: function (rid) {
      if (typeof rid !== 'number' || !Number.isInteger(rid) || rid < 1) {
        return Promise.reject(new TypeError('A resource id must be a positive whole number'));
      }
      return invoke('plugin:resources|close', {rid: rid});
    },
  };

  var pathApi = {
    resolveDirectory: function (directory, path) {
      return invoke('plugin:path|resolve_directory', {directory: directory, path: path === undefined ? null : path});
    },
    resolve: function () {
      return invoke('plugin:path|resolve', {paths: Array.prototype.slice.call(arguments)});
    },
    normalize: function (path) {
      return invoke('plugin:path|normalize', {path: path});
    },
    join: function () {
      return invoke('plugin:path|join', {paths: Array.prototype.slice.call(arguments)});
    },
    dirname: function (path) {
      return invoke('plugin:path|dirname', {path: path});
    },
    extname: function (path) {
      return invoke('plugin:path|extname', {path: path});
    },
    basename: function (path, ext) {
      return invoke('plugin:path|basename', {path: path, ext: ext === undefined ? null : ext});
    },
    isAbsolute: function (path) {
      return invoke('plugin:path|is_absolute', {path: path});
    },
  };

  function readOnly(target, name, value) {
    Object.defineProperty(target, name, {value: value, enumerable: true, writable: false, configurable: false});
  }

  var eventApi = {listen: listen, once: once, emit: emit, emitTo: emitTo};
  // The native side delivers its events here; not enumerable, as pages have no use for it.
  Object.defineProperty(eventApi, 'deliver', {value: deliverEvent});

  var api = {};
  var coreApi = {invoke: invoke};
  // Not enumerable: only the program's own scripts have a use for it.
  Object.defineProperty(coreApi, 'invokeJsonParts', {value: invokeJsonParts});
  readOnly(api, 'core', Object.freeze(coreApi));
  readOnly(api, 'event', Object.freeze(eventApi));
  readOnly(api, 'window', Object.freeze(windowApi));
  readOnly(api, 'path', Object.freeze(pathApi));
  readOnly(api, 'app', Object.freeze(appApi));
  readOnly(api, 'webview', Object.freeze(webviewApi));
  readOnly(api, 'resources', Object.freeze(resourcesApi));
  readOnly(window, '__hostShell', api);

  // Drag handler: a primary press on an element marked data-drag-region (empty value: the
  // element itself, not its children) moves the window; a double press toggles maximize.
  document.addEventListener('mousedown', function (event) {
    if (event.button !== 0) return;
    var target = event.target;
    if (!target || typeof target.getAttribute !== 'function') return;
    if (target.getAttribute('data-drag-region') !== '') return;
    if (event.detail === 2) {
      invoke('plugin:window|internal_toggle_maximize', {}).catch(function () {});
      return;
    }
    // The grant refuses start_dragging; the transport's own move does the work.
    invoke('plugin:window|start_dragging', {}).catch(function () {});
    var channel = transport();
    if (channel && typeof channel.beginWindowMove === 'function') channel.beginWindowMove();
  });
})();
