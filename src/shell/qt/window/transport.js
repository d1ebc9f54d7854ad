// The page end of the command bridge: window.__hostShellTransport carries calls to the native
// side over the web channel and hands each answer to its callback, exactly once.
// Large texts cross in slices, in both directions: the arguments of a large call leave a few
// slices per task of the page (the page's input is handled between them), and a large answer
// arrives as slices that are joined here before its callback runs.
(function () {
  'use strict';
  if (window.__hostShellTransport) return;

  // Taken now, before any script of the page runs, so that the page cannot swap them later.
  var Channel = window.QWebChannel;
  var channelTransport = window.qt && window.qt.webChannelTransport;
  var bridge = null;
  var waiting = [];      // sends made before the channel connected, in order
  var callbacks = Object.create(null);  // call id -> callback
  var nextId = 1;
  // Call ids carry a mark of this document, so that an answer meant for an earlier document of
  // the same page can never settle a call of this one.
  var documentMark = (function () {
    var bytes = new Uint32Array(2);
    window.crypto.getRandomValues(bytes);
    return bytes[0].toString(36) + bytes[1].toString(36);
  })();
  var unavailable = null; // the reason, once it is known that no channel will connect
  var SLICE_CHARS = 512 * 1024;  // the largest text one message carries
  var SLICE_TASK_MS = 8;         // how long one task of the page sends slices before it yields
  var answerParts = Object.create(null);  // call id -> the slices of its answer so far
  // Runs a function in a task of its own, soon: unlike a timer, never held back to 4 ms.
  var soon = (function () {
    var queue = [];
    var port = new MessageChannel();
    port.port1.onmessage = function () { queue.shift()(); };
    return function (fn) {
      queue.push(fn);
      port.port2.postMessage(null);
    };
  })();

  function isTextList(value) {
    return Array.isArray(value) && value.every(function (piece) { return typeof piece === 'string'; });
  }

  function settle(id, ok, body) {
    if (!waitsForAnswer(id)) return;
    var callback = callbacks[id];
    delete callbacks[id];
    try {
      callback(ok === true, String(body));
    } catch (error) {
      setTimeout(function () { throw error; });
    }
  }

  // `args` is the JSON text of the arguments, or a list of texts that join into it.
  function deliver(id, cmd, args) {
    // Most calls are one small text: it leaves as it is.
    if (typeof args === 'string' && args.length <= SLICE_CHARS) {
      bridge.invoke(cmd, args, id);
      return;
    }
    var pieces = typeof args === 'string' ? [args] : args;
    var length = 0;
    pieces.forEach(function (piece) { length += piece.length; });
    if (length <= SLICE_CHARS) {
      bridge.invoke(cmd, pieces.join(''), id);
      return;
    }
    sendSlices(id, cmd, pieces, 0, 0, false);
  }

  function waitsForAnswer(id) {
    return Object.prototype.hasOwnProperty.call(callbacks, id);
  }

  // Sends the slices of the pieces from piece `index`, offset `from` on for a while, then yields
  // to the page's other work and goes on in a later task; the first slice names the command (the
  // native side admits the call there), and the call itself follows the last slice. A call
  // answered before its last slice left (refused, or too large) sends no more of it.
  // A slice gathers pieces up to SLICE_CHARS and cuts a longer one, so no piece is ever joined
  // with more than what one slice holds.
  function sendSlices(id, cmd, pieces, index, from, begun) {
    var began = Date.now();
    while (index < pieces.length) {
      if (!waitsForAnswer(id)) return;
      var slice = [];
      var size = 0;
      while (index < pieces.length && size < SLICE_CHARS) {
        var piece = pieces[index];
        var to = Math.min(piece.length, from + SLICE_CHARS - size);
        // A slice never ends between the two halves of a surrogate pair. (A fresh slice has room
        // for a whole pair, so this never leaves a slice empty.)
        var last = piece.charCodeAt(to - 1);
        if (to < piece.length && last >= 0xD800 && last <= 0xDBFF) to -= 1;
        if (to > from) {
          slice.push(from === 0 && to === piece.length ? piece : piece.slice(from, to));
          size += to - from;
        }
        if (to < piece.length) {
          from = to;
          break;  // the slice is full; the rest of this piece opens the next one
        }
        index += 1;
        from = 0;
      }
      var text = slice.length === 1 ? slice[0] : slice.join('');
      if (begun) {
        bridge.invokePart(id, text);
      } else {
        bridge.invokeFirstPart(cmd, id, text);
        begun = true;
      }
      if (index < pieces.length && Date.now() - began >= SLICE_TASK_MS) {
        var nextIndex = index;
        var nextFrom = from;
        soon(function () { sendSlices(id, cmd, pieces, nextIndex, nextFrom, true); });
        return;
      }
    }
    bridge.invokeAssembled(id);
  }

  function addAnswerPart(id, slice) {
    if (!waitsForAnswer(id)) return;
    (answerParts[id] || (answerParts[id] = [])).push(slice);
  }

  function settleFromParts(id, ok) {
    var parts = answerParts[id] || [];
    delete answerParts[id];
    settle(id, ok, parts.join(''));
  }

  function failWaiting(reason) {
    unavailable = reason;
    var sends = waiting;
    waiting = [];
    sends.forEach(function (send) { settle(send.id, false, reason); });
  }

  function connect() {
    if (typeof Channel !== 'function' || !channelTransport) {
      failWaiting('the desktop shell is not available');
      return;
    }
    new Channel(channelTransport, function (channel) {
      bridge = channel.objects.hostBridge || null;
      if (!bridge) {
        failWaiting('the desktop shell is not available');
        return;
      }
      bridge.answered.connect(settle);
      bridge.answeredPart.connect(addAnswerPart);
      bridge.answeredInParts.connect(settleFromParts);
      var sends = waiting;
      waiting = [];
      sends.forEach(function (send) { send.run(); });
    });
  }

  var api = {
    send: function (cmd, argsText, callback) {
      var id = documentMark + ':' + (nextId++);
      callbacks[id] = typeof callback === 'function' ? callback : function () {};
      var name = String(cmd);
      var text = typeof argsText === 'string' || isTextList(argsText)
        ? argsText : JSON.stringify(argsText === undefined ? {} : argsText);
      if (bridge) {
        deliver(id, name, text);
      } else if (unavailable) {
        settle(id, false, unavailable);
      } else {
        waiting.push({ id: id, run: function () { deliver(id, name, text); } });
      }
    },
    // Starts a move of this page's window by the pointer that is pressed now.
    // A press made before the channel connected is over by the time it would arrive: dropped.
    beginWindowMove: function () {
      if (bridge) bridge.beginWindowMove();
    }
  };
  Object.freeze(api);
  Object.defineProperty(window, '__hostShellTransport', { value: api, writable: false, configurable: false });

  connect();
})();
