// Shared by the service's pages. Inside the client the pages talk to native code
// only through the browser layer's page API (window.QCefQuery and
// window.QCefClient); in any other browser they still show their content.
'use strict';

var Tamso = (function () {
    function inClient() {
        return typeof window.QCefQuery === 'function';
    }

    function parse(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return { raw: text };
        }
    }

    // One page command; resolves with the reply object, rejects with it.
    function query(funcName, param) {
        return new Promise(function (resolve, reject) {
            if (!inClient()) {
                reject({ message: 'not inside the client' });
                return;
            }
            window.QCefQuery({
                request: JSON.stringify({ funcName: funcName, param: param || [] }),
                onSuccess: function (response) { resolve(parse(response)); },
                onFailure: function (code, response) {
                    var reply = parse(response || '');
                    reply.errorCode = code;
                    reject(reply);
                }
            });
        });
    }

    function on(name, listener) {
        if (window.QCefClient)
            window.QCefClient.addEventListener(name, listener);
    }

    // The signed-in student's login token: from the client, or from the login
    // page of this browser tab. Asked of the client once per page (the chat
    // polls for as long as the class lasts, and the client logs each question);
    // asked again after the service refused it.
    var clientToken = null;
    function loginToken() {
        if (!inClient())
            return Promise.resolve(sessionStorage.getItem('lgtk') || '');
        if (!clientToken) {
            clientToken = query('getUserInfo').then(function (reply) {
                var data = typeof reply.data === 'string' ? parse(reply.data) : (reply.data || {});
                return (data.header && data.header.lgtk) || '';
            });
            clientToken.catch(function () { clientToken = null; });
        }
        return clientToken;
    }

    // A request to the service's page API with the login token.
    function api(path, body) {
        return loginToken().then(function (token) {
            var options = { method: body === undefined ? 'GET' : 'POST', headers: { 'Authorization': 'Bearer ' + token } };
            if (body !== undefined) {
                options.headers['Content-Type'] = 'application/json';
                options.body = JSON.stringify(body);
            }
            return fetch('/' + path, options);
        }).then(function (response) {
            if (response.status === 401)
                clientToken = null;
            return response.json().then(function (reply) {
                if (!response.ok || reply.code !== 0)
                    throw reply;
                return reply.data;
            });
        });
    }

    function param(name) {
        return new URLSearchParams(window.location.search).get(name) || '';
    }

    function element(tag, className, text) {
        var node = document.createElement(tag);
        if (className)
            node.className = className;
        if (text !== undefined)
            node.textContent = text;
        return node;
    }

    function describe(error) {
        if (!error)
            return '未知错误';
        return error.message || error.msg || String(error);
    }

    return { inClient: inClient, query: query, on: on, api: api, param: param, element: element,
             describe: describe, parse: parse };
})();
