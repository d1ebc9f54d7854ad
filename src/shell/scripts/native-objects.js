// The namespaces of the native objects a page makes, window.__hostShell.image, .menu and .tray.
// Each object is a resource id (a whole number) that the page passes back and lets go of with
// close(rid). Bytes travel as Base64 text; the functions take and give Uint8Array.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.image) return;
  var invoke = api.core.invoke;

  function toBase64(bytes) {
    var view = bytes instanceof Uint8Array ? bytes : bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : Uint8Array.from(bytes);
    var text = '';
    for (var i = 0; i < view.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, view.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function bytesArg(bytes) {
    try {
      return Promise.resolve(toBase64(bytes));
    } catch (error) {
      return Promise.reject('Expected bytes (a Uint8Array, an ArrayBuffer or an array of numbers)');
    }
  }

  function close(rid) {
    return invoke('plugin:resources|close', {rid: rid});
  }

  // Listens for one of the native events of these objects; resolves with the unlisten function.
  function onEvent(name) {
    return function (handler) {
      return api.event.listen(name, function (event) {
        handler(event.payload);
      });
    };
  }

  var image = Object.freeze({
    new: function (rgba, width, height) {
      return bytesArg(rgba).then(function (text) {
        return invoke('plugin:image|new', {rgba: text, width: width, height: height});
      });
    },
    fromBytes: function (bytes) {
      return bytesArg(bytes).then(function (text) {
        return invoke('plugin:image|from_bytes', {bytes: text});
      });
    },
    fromPath: function (path) {
      return invoke('plugin:image|from_path', {path: path});
    },
    rgba: function (rid) {
      return invoke('plugin:image|rgba', {rid: rid}).then(fromBase64);
    },
    size: function (rid) {
      return invoke('plugin:image|size', {rid: rid});
    },
    close: close,
  });

  function menuCall(command) {
    return function (rid, args) {
      return invoke('plugin:menu|' + command, Object.assign({}, args, {rid: rid}));
    };
  }

  var menu = Object.freeze({
    // kind: 'menu', 'submenu', 'menuitem', 'check' or 'predefined'; resolves with {rid, id}.
    new: function (kind, options) {
      return invoke('plugin:menu|new', {kind: kind, options: options === undefined ? null : options});
    },
    createDefault: function () {
      return invoke('plugin:menu|create_default', {});
    },
    append: function (rid, items) {
      return invoke('plugin:menu|append', {rid: rid, items: items});
    },
    prepend: function (rid, items) {
      return invoke('plugin:menu|prepend', {rid: rid, items: items});
    },
    insert: function (rid, items, position) {
      return invoke('plugin:menu|insert', {rid: rid, items: items, position: position});
    },
    remove: function (rid, item) {
      return invoke('plugin:menu|remove', {rid: rid, item: item});
    },
    removeAt: function (rid, position) {
      return invoke('plugin:menu|remove_at', {rid: rid, position: position});
    },
    items: menuCall('items'),
    get: function (rid, id) {
      return invoke('plugin:menu|get', {rid: rid, id: id});
    },
    text: menuCall('text'),
    setText: function (rid, text) {
      return invoke('plugin:menu|set_text', {rid: rid, text: text});
    },
    isEnabled: menuCall('is_enabled'),
    setEnabled: function (rid, enabled) {
      return invoke('plugin:menu|set_enabled', {rid: rid, enabled: enabled});
    },
    isChecked: menuCall('is_checked'),
    setChecked: function (rid, checked) {
      return invoke('plugin:menu|set_checked', {rid: rid, checked: checked});
    },
    setAccelerator: function (rid, accelerator) {
      return invoke('plugin:menu|set_accelerator', {rid: rid, accelerator: accelerator === undefined ? null : accelerator});
    },
    setIcon: function (rid, icon) {
      return invoke('plugin:menu|set_icon', {rid: rid, icon: icon === undefined ? null : icon});
    },
    // options: {at: {x, y}} in the window's logical pixels (else at the pointer), window: a label.
    popup: function (rid, options) {
      return invoke('plugin:menu|popup', Object.assign({}, options, {rid: rid}));
    },
    setAsAppMenu: menuCall('set_as_app_menu'),
    setAsWindowMenu: function (rid, windowLabel) {
      return invoke('plugin:menu|set_as_window_menu', {rid: rid, window: windowLabel === undefined ? null : windowLabel});
    },
    // handler({id, rid, checked}) for every chosen item of this page's menus.
    onEvent: onEvent('menu://event'),
    close: close,
  });

  function trayCall(command, key) {
    return function (rid, value) {
      var args = {rid: rid};
      args[key] = value === undefined ? null : value;
      return invoke('plugin:tray|' + command, args);
    };
  }

  var tray = Object.freeze({
    // options: {id, icon, menu, tooltip, title, showMenuOnLeftClick, tempDirPath}; resolves with {rid, id}.
    new: function (options) {
      return invoke('plugin:tray|new', {options: options === undefined ? null : options});
    },
    getById: function (id) {
      return invoke('plugin:tray|get_by_id', {id: id});
    },
    removeById: function (id) {
      return invoke('plugin:tray|remove_by_id', {id: id});
    },
    setIcon: trayCall('set_icon', 'icon'),
    setMenu: trayCall('set_menu', 'menu'),
    setTooltip: trayCall('set_tooltip', 'tooltip'),
    setTitle: trayCall('set_title', 'title'),
    setVisible: trayCall('set_visible', 'visible'),
    setShowMenuOnLeftClick: trayCall('set_show_menu_on_left_click', 'onLeft'),
    setTempDirPath: trayCall('set_temp_dir_path', 'path'),
    setIconAsTemplate: trayCall('set_icon_as_template', 'asTemplate'),
    setIconWithAsTemplate: function (rid, icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', {rid: rid, icon: icon === undefined ? null : icon, asTemplate: asTemplate});
    },
    // handler({id, rid, type, button, buttonState}) for every click on this page's tray icons.
    onEvent: onEvent('tray://event'),
    close: close,
  });

  function readOnly(name, value) {
    Object.defineProperty(api, name, {value: value, enumerable: true, writable: false, configurable: false});
  }
  readOnly('image', image);
  readOnly('menu', menu);
  readOnly('tray', tray);
})();
