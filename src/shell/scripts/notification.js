// The notification service's namespace, window.__hostShell.notification.
(function () {
  'use strict';

  var api = window.__hostShell;
  if (!api || api.notification) return;
  var invoke = api.core.invoke;

  function call(command) {
    return function () {
      return invoke('plugin:notification|' + command, {});
    };
  }

  // A title alone, or {id, title, body, actionTypeId, channelId, schedule: {at}, extra}. A Date
  // as the schedule's time goes as its milliseconds since 1970.
  function notificationOptions(options) {
    var opts = typeof options === 'string' ? {title: options} : Object.assign({}, options);
    if (opts.schedule instanceof Date) opts.schedule = {at: opts.schedule};
    if (opts.schedule && typeof opts.schedule === 'object' && opts.schedule.at instanceof Date) {
      opts.schedule = Object.assign({}, opts.schedule, {at: opts.schedule.at.getTime()});
    }
    return opts;
  }

  // Ids, or notifications as pending() and active() list them; one alone is a list of one.
  function idList(notifications) {
    return {notifications: Array.isArray(notifications) ? notifications : [notifications]};
  }

  // handler(payload) for each such event of this page's notifications; resolves with a function
  // that stops listening.
  function onEvent(kind, eventName) {
    return function (handler) {
      if (typeof handler !== 'function') return Promise.reject(new TypeError('A notification handler must be a function'));
      return api.event.listen(eventName, function (event) {
        handler(event.payload);
      }).then(function (unlisten) {
        return invoke('plugin:notification|register_listener', {event: kind}).then(
            function () {
              return unlisten;
            },
            function (failure) {
              unlisten().catch(function () {});
              throw failure;
            });
      });
    };
  }

  var notification = Object.freeze({
    // Resolves with true when the user allows notifications.
    isPermissionGranted: call('is_permission_granted'),
    // Resolves with "granted", "denied" or "default".
    requestPermission: call('request_permission'),
    permissionState: call('permission_state'),
    checkPermissions: call('check_permissions'),
    // Shows the notification now, or at its schedule's time; resolves with its id.
    sendNotification: function (options) {
      return invoke('plugin:notification|notify', {options: notificationOptions(options)});
    },
    // Several at once; resolves with their ids. All are checked before the first is shown.
    batch: function (notifications) {
      if (!Array.isArray(notifications)) return Promise.reject(new TypeError('batch needs a list of notifications'));
      return invoke('plugin:notification|batch', {notifications: notifications.map(notificationOptions)});
    },
    // [{id, actions: [{id, title}]}]: the buttons a notification of that actionTypeId shows.
    registerActionTypes: function (types) {
      return invoke('plugin:notification|register_action_types', {types: types});
    },
    pending: call('get_pending'),
    active: call('get_active'),
    // Drops scheduled ones and closes shown ones.
    cancel: function (notifications) {
      if (notifications == null) return Promise.reject(new TypeError('cancel needs the ids to cancel; cancelAll cancels every one'));
      return invoke('plugin:notification|cancel', idList(notifications));
    },
    cancelAll: function () {
      return invoke('plugin:notification|cancel', {});
    },
    // Closes shown ones.
    removeActive: function (notifications) {
      if (notifications == null) return Promise.reject(new TypeError('removeActive needs the ids to close; removeAllActive closes every one'));
      return invoke('plugin:notification|remove_active', idList(notifications));
    },
    removeAllActive: function () {
      return invoke('plugin:notification|remove_active', {});
    },
    // {id, name, description, importance, visibility}.
    createChannel: function (channel) {
      return invoke('plugin:notification|create_channel', Object.assign({}, channel));
    },
    removeChannel: function (id) {
      return invoke('plugin:notification|delete_channel', {id: id});
    },
    channels: call('list_channels'),
    // handler({actionId, notification}): the user picked an action, "default" for a click on it.
    onAction: onEvent('action', 'notification://action'),
    // handler({reason, notification}): the desktop closed it ("expired", "dismissed", …).
    onClosed: onEvent('closed', 'notification://closed'),
  });

  Object.defineProperty(api, 'notification', {
    value: notification,
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
