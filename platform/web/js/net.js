// Requests through fetch with the limits the C++ side gives: a whole GET or
// POST has a time cap, a download a cap on the time without a byte; replies
// and downloads have a size cap. Outcomes go back through Module._mk_web_*.
MKWeb.net = {
  start: function (handle, url, method, body, download, limits) {
    var ctrl = new AbortController(), timer = null, failed = false;
    var arm = function (ms) {
      clearTimeout(timer);
      timer = setTimeout(function () { ctrl.abort(); }, ms);
    };
    arm(download ? limits.stallTimeoutMs : limits.requestTimeoutMs);
    var cap = download ? limits.maxDownloadBytes : limits.maxReplyBytes;
    var init = {method: method, signal: ctrl.signal, cache: 'no-store'};
    if (method === 'POST') {
      init.body = body;
      init.headers = {'Content-Type': 'application/x-www-form-urlencoded'};
    }
    var finish = function (ok, status, bytes) {
      clearTimeout(timer);
      var ptr = bytes ? MKWeb.toHeap(bytes) : 0, len = bytes ? bytes.length : 0;
      if (download) Module._mk_web_download_done(handle, ok ? 1 : 0, ptr, len);
      else Module._mk_web_http_reply(handle, ok ? 1 : 0, status, ptr, len);
      if (ptr) Module._free(ptr);
    };
    fetch(url, init).then(function (r) {
      var total = Number(r.headers.get('Content-Length')) || 0;
      if (total > cap) throw new Error('reply too large');
      if (download && !r.ok) throw new Error('HTTP ' + r.status);
      var reader = r.body.getReader(), parts = [], got = 0, lastReport = 0;
      var pump = function () {
        return reader.read().then(function (step) {
          if (step.done) return;
          got += step.value.length;
          if (got > cap) { ctrl.abort(); throw new Error('reply too large'); }
          parts.push(step.value);
          if (download) {
            arm(limits.stallTimeoutMs);
            var now = performance.now();
            if (now - lastReport > 100) {
              lastReport = now;
              Module._mk_web_download_progress(handle, got, total);
            }
          }
          return pump();
        });
      };
      return pump().then(function () {
        var all = new Uint8Array(got), at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.length; });
        finish(true, r.status, all);
      });
    }).catch(function (e) {
      if (failed) return;
      failed = true;
      MKWeb.log('request ' + url + ' failed: ' + e);
      finish(false, 0, null);
    });
  }
};
