// The notification service's namespace, window.__hostShell.notification.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.notification) return;
  var invoke = api.core.invoke;

  function call(command) {
    return function (args) {
      return invoke('plugin:notification|' + command, args === undefined ? {} : args);
    };
  }

  var notification = Object.freeze({
    // Resolves with true when the user allows notifications.
    isPermissionGranted: function () {
      return invoke('plugin:notification|is_permission_granted', {});
    },
    // Resolves with "granted", "denied" or "default".
    requestPermission: function () {
      return invoke('plugin:notification|request_permission', {});
    },
    // A title alone, or {title, body, icon, ...}.
    sendNotification: function (options) {
      var opts = typeof options === 'string' ? {title: options} : Object.assign({}, options);
      return invoke('plugin:notification|notify', {options: opts});
    },
    permissionState: call('permission_state'),
    checkPermissions: call('check_permissions'),
    registerActionTypes: function (types) {
      return invoke('plugin:notification|register_action_types', {types: types});
    },
    pending: call('get_pending'),
    active: call('get_active'),
    cancel: function (notifications) {
      return invoke('plugin:notification|cancel', {notifications: notifications});
    },
    removeActive: function (notifications) {
      return invoke('plugin:notification|remove_active', {notifications: notifications});
    },
    createChannel: function (channel) {
      return invoke('plugin:notification|create_channel', Object.assign({}, channel));
    },
    removeChannel: function (id) {
      return invoke('plugin:notification|delete_channel', {id: id});
    },
    channels: call('list_channels'),
  });

  Object.defineProperty(api, 'notification', {
    value: notification,
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
