// The storage folder on IndexedDB: mounted before main and read back from
// the browser's database; every frame that changed a file is followed at
// once by a save to the database (one at a time, the next right after), so
// that songs, takes and settings survive a reload and a browser restart.
// flush() tells when what was written so far is in the database: a dialog
// waits for it before it shows, and an answered dialog stays until what its
// answer wrote is kept (js/dialogs.js), so the app reports nothing as done
// that a restart would lose.
//
// A browser without IndexedDB (or one that refuses to open it) still runs
// the app on a folder in memory, and says once that songs are not kept.
MKWeb.storage = {
  root: '/data',
  kept: true,     // the folder reaches IndexedDB
  syncing: false,
  dirty: false,   // a file changed since the last save began
  waiters: [],    // flushes waiting for the save in progress to end
  nextWaiters: [],
  failedOnce: false,

  // Whether a change is not yet in the database.
  pending: function () { return this.kept && (this.dirty || this.syncing); },
  // Resolves (true when kept) once every change made so far is in the
  // database.
  flush: function () {
    var st = this;
    if (!this.pending()) return Promise.resolve(this.kept);
    return new Promise(function (resolve) {
      // A change after the save in progress began needs the next save.
      if (st.syncing && st.dirty) st.nextWaiters.push(resolve);
      else if (st.syncing) st.waiters.push(resolve);
      else { st.nextWaiters.push(resolve); st.save(); }
    });
  },
  // After every frame: a change is saved at once.
  afterFrame: function () {
    if (this.kept && this.dirty && !this.syncing) this.save();
  },
  save: function () {
    var st = this;
    st.syncing = true;
    st.dirty = false;
    st.waiters = st.waiters.concat(st.nextWaiters);
    st.nextWaiters = [];
    FS.syncfs(false, function (err) {
      st.syncing = false;
      if (err) {
        MKWeb.log('the storage could not be saved: ' + err);
        if (!st.failedOnce) { st.failedOnce = true; MKWeb.notice.say('storageFailed'); }
      }
      var done = st.waiters.splice(0);
      done.forEach(function (f) { f(!err); });
      if (st.dirty || st.nextWaiters.length) st.save();
    });
  },
  // Runs the app on a folder in memory only.
  unkept: function (why) {
    MKWeb.log('the storage is not kept: ' + why);
    this.kept = false;
    this.dirty = false;
    var done = this.waiters.concat(this.nextWaiters);
    this.waiters = [];
    this.nextWaiters = [];
    done.forEach(function (f) { f(false); });
    MKWeb.notice.say('noStorage', null, true);
  }
};

// The browser's IndexedDB, or null when it has none or refuses it.
MKWeb.storage.database = function () {
  try { return typeof indexedDB !== 'undefined' && indexedDB ? indexedDB : null; } catch (e) { return null; }
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var st = MKWeb.storage, root = st.root;
  FS.mkdir(root);
  if (!st.database()) {
    st.unkept('this browser has no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, root);
  addRunDependency('mk-storage');
  FS.syncfs(true, function (err) {
    // IndexedDB there but not to be opened (a private window, a policy):
    // the folder stays in memory.
    if (err) st.unkept(String(err));
    st.dirty = false;  // what was read back is in the database already
    removeRunDependency('mk-storage');
  });
  // Asks the browser to keep the database under storage pressure.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  // Every change of the file system marks the storage for the next save,
  // so that an idle page does not walk the database.
  ['write', 'mknod', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate', 'ftruncate', 'symlink', 'chmod', 'utime'].forEach(function (name) {
    var f = FS[name];
    if (typeof f !== 'function') return;
    FS[name] = function () {
      if (st.kept) st.dirty = true;
      return f.apply(FS, arguments);
    };
  });
  var hide = function () { st.afterFrame(); };
  document.addEventListener('visibilitychange', function () { if (document.hidden) hide(); });
  window.addEventListener('pagehide', hide);
});
