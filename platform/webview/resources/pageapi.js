// Page side of the native bridge. Injected into the main frame of every page
// before the page's own scripts run; the channel client is inlined in front of
// this text so that QWebChannel stays private to this function.
(function () {
    'use strict';
    if (window.QCefClient && window.QCefClient.__qcefInstalled)
        return;

    // A query's key is "<document>:<id>", unique per document, so a late
    // answer meant for the previous document of this view never reaches a
    // callback of the new one.
    var documentPrefix = Math.random().toString(36).slice(2) + Date.now().toString(36) + ':';
    var nextQueryId = 1;
    var pending = new Map(); // id -> the page's callbacks
    var waiting = [];
    var listeners = {};
    var bridge = null;
    var queryMethod = null;

    function later(error) {
        // A failing page callback must not stop the bridge: report it apart.
        setTimeout(function () { throw error; }, 0);
    }

    // A reply is one text, "<success><error>:<response>": success '1' or '0',
    // the error code left out when it is 0. The response is taken as it is,
    // whatever it holds: only the first ':' ends the head.
    function settle(id, reply) {
        var entry = pending.get(id);
        var headEnd = reply.indexOf(':');
        if (entry === undefined || headEnd < 1)
            return;
        pending.delete(id);
        try {
            if (reply.charCodeAt(0) === 49) {
                if (typeof entry.onSuccess === 'function')
                    entry.onSuccess(reply.slice(headEnd + 1));
            } else if (typeof entry.onFailure === 'function') {
                entry.onFailure(headEnd > 1 ? Number(reply.slice(1, headEnd)) : 0, reply.slice(headEnd + 1));
            }
        } catch (e) {
            later(e);
        }
    }

    // A later answer: "<key> <reply>"; keys of other documents are not ours.
    function settleLater(message) {
        if (!message.startsWith(documentPrefix))
            return;
        var keyEnd = message.indexOf(' ', documentPrefix.length);
        if (keyEnd > documentPrefix.length)
            settle(Number(message.slice(documentPrefix.length, keyEnd)), message.slice(keyEnd + 1));
    }

    // One text each way: "<key> <request>" (keys hold no space); the reply
    // when the query was answered at once, else empty.
    function sendQuery(id, request) {
        queryMethod(documentPrefix + id + ' ' + request, function (reply) {
            if (reply)
                settle(id, reply);
        });
    }

    function send(item) {
        if (item.method !== undefined)
            bridge.invokeMethod(item.method, item.args);
        else
            sendQuery(item.id, item.request);
    }

    function dispatch(name, properties) {
        var list = listeners[name];
        if (!list)
            return;
        list = list.slice();
        for (var i = 0; i < list.length; ++i) {
            try {
                list[i](properties);
            } catch (e) {
                later(e);
            }
        }
    }

    function post(item) {
        if (bridge)
            send(item);
        else
            waiting.push(item);
    }

    window.QCefQuery = function (query) {
        if (!query || typeof query !== 'object')
            throw new TypeError('QCefQuery expects an object');
        var id = nextQueryId++;
        var request = (query.request === undefined || query.request === null) ? '' : String(query.request);
        pending.set(id, { onSuccess: query.onSuccess, onFailure: query.onFailure });
        if (bridge)
            sendQuery(id, request);
        else
            waiting.push({ id: id, request: request });
        return id;
    };

    var client = {
        addEventListener: function (name, listener) {
            if (typeof listener !== 'function')
                return;
            name = String(name);
            var list = listeners[name] || (listeners[name] = []);
            if (list.indexOf(listener) < 0)
                list.push(listener);
        },
        removeEventListener: function (name, listener) {
            var list = listeners[String(name)];
            if (!list)
                return;
            var at = list.indexOf(listener);
            if (at >= 0)
                list.splice(at, 1);
        },
        invokeMethod: function (method) {
            post({ method: String(method), args: Array.prototype.slice.call(arguments, 1) });
        }
    };
    Object.defineProperty(client, '__qcefInstalled', { value: true });
    // Native code broadcasts through this, so events reach listeners even
    // before the channel is up.
    Object.defineProperty(client, '__qcefDispatch', { value: dispatch });
    window.QCefClient = client;

    if (typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.qcefBridge;
        // By its full signature the native side finds the method by index
        // instead of resolving overloads by name on every call.
        queryMethod = bridge['query(QString)'] || bridge.query;
        bridge.queryReplied.connect(settleLater);
        var queued = waiting;
        waiting = [];
        for (var i = 0; i < queued.length; ++i)
            send(queued[i]);
    });
})();
