// The storage folder on IndexedDB: mounted before main and read back from
// the browser's database, then saved again within a second after files
// changed and whenever the page is hidden, so that songs, takes and
// settings survive a reload and a browser restart.
MKWeb.storage = {
  root: '/data',
  syncing: false,
  dirty: false,  // a file may have changed since the last save
  again: false,
  waiters: [],
  // Saves the folder now (or right after the save in progress).
  flush: function () {
    var st = MKWeb.storage;
    return new Promise(function (resolve) {
      st.waiters.push(resolve);
      if (st.syncing) { st.again = true; return; }
      st.save();
    });
  },
  save: function () {
    var st = MKWeb.storage;
    st.syncing = true;
    st.dirty = false;
    var done = st.waiters.splice(0);
    FS.syncfs(false, function (err) {
      st.syncing = false;
      if (err) MKWeb.log('the storage could not be saved: ' + err);
      done.forEach(function (f) { f(!err); });
      if (st.again) { st.again = false; st.save(); }
    });
  }
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = MKWeb.storage.root;
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('mk-storage');
  FS.syncfs(true, function (err) {
    if (err) MKWeb.log('the storage could not be read: ' + err);
    removeRunDependency('mk-storage');
  });
  // Asks the browser to keep the database under storage pressure.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  // Every change of the file system marks the storage for the next save,
  // so that an idle page does not walk the database every second.
  ['write', 'mknod', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate', 'ftruncate'].forEach(function (name) {
    var f = FS[name];
    if (typeof f !== 'function') return;
    FS[name] = function () {
      MKWeb.storage.dirty = true;
      return f.apply(FS, arguments);
    };
  });
  var later = function () { if (MKWeb.storage.dirty && !MKWeb.storage.syncing) MKWeb.storage.save(); };
  setInterval(later, 1000);
  var hide = later;
  document.addEventListener('visibilitychange', function () { if (document.hidden) hide(); });
  window.addEventListener('pagehide', hide);
});
