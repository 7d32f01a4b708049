// Qt WebEngine 6.4 lets no custom URL scheme use fetch(), and the SDK's noise suppression fetches its
// models from the page's own folder. Loaded before the SDKs: fetches of the page's own files go through
// XMLHttpRequest, which the scheme does allow; every other fetch is the browser's own.
'use strict';

(function () {
    const browserFetch = window.fetch.bind(window);
    window.fetch = function (input, init) {
        const address = typeof input === 'string' || input instanceof URL ? String(input) : input.url;
        const url = new URL(address, location.href);
        const method = ((init && init.method) || (input && input.method) || 'GET').toUpperCase();
        if (url.protocol !== location.protocol || url.host !== location.host || method !== 'GET') {
            return browserFetch(input, init);
        }
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open('GET', url.href);
            request.responseType = 'arraybuffer';
            request.onload = () => {
                const type = request.getResponseHeader('Content-Type') || 'application/octet-stream';
                resolve(new Response(request.response, { status: 200, headers: { 'Content-Type': type } }));
            };
            request.onerror = () => reject(new TypeError('Failed to fetch ' + url.pathname));
            request.send();
        });
    };
})();
