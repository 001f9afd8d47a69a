// Dialogs as HTML overlays: the text in its reading order (dir="auto": Arabic
// right to left), a text field for the phone's own keyboard, OK / Cancel or
// Yes / No in the interface language. One shows at a time; the next waits.
//
// Nothing is reported done before it is kept: a dialog shows once the files
// written before it are in the browser's database, and an answered dialog
// stays (its buttons dimmed) until the app has handled the answer and what
// that wrote is kept too, so that a song reported saved, listed or uploaded
// survives the browser closing at once.
MKWeb.dialogs = {
  queue: [],
  shown: null,     // the dialog on show (or about to show, or settling)
  settling: null,  // the answered dialog waiting for its writes to be kept
  // The answers as the C++ side counts them (DialogAnswer).
  OK: 0, CANCEL: 1, YES: 2, NO: 3,
  open: function (handle, kind, text, defaultText) {
    this.queue.push({handle: handle, kind: kind, text: text, defaultText: defaultText});
    if (!this.shown) this.next();
  },
  next: function () {
    var d = this.queue.shift(), self = this;
    this.shown = d || null;
    if (!d) return;
    MKWeb.storage.flush().then(function () { if (self.shown === d) self.show(d); });
  },
  show: function (d) {
    var self = this, box = document.getElementById('mk-dialog');
    box.innerHTML = '';
    var card = document.createElement('div');
    card.className = 'mk-card';
    var p = document.createElement('p');
    p.dir = 'auto';
    p.textContent = d.text;
    card.appendChild(p);
    var field = null;
    if (d.kind === 1) {
      field = document.createElement('input');
      field.type = 'text';
      field.dir = 'auto';
      field.value = d.defaultText;
      field.maxLength = 200;
      card.appendChild(field);
    }
    var row = document.createElement('div');
    row.className = 'mk-buttons';
    var button = function (label, answer) {
      var b = document.createElement('button');
      b.textContent = MKText.get(label);
      b.addEventListener('click', function () { self.answer(answer, field ? field.value : ''); });
      row.appendChild(b);
      return b;
    };
    var first;
    if (d.kind === 2) { first = button('yes', this.YES); button('no', this.NO); }
    else { first = button('ok', this.OK); if (d.kind === 1) button('cancel', this.CANCEL); }
    card.appendChild(row);
    box.appendChild(card);
    box.style.display = 'flex';
    d.card = card;
    box.onkeydown = function (e) {
      if (e.key === 'Enter') { e.preventDefault(); self.answer(d.kind === 2 ? self.YES : self.OK, field ? field.value : ''); }
      if (e.key === 'Escape') { e.preventDefault(); self.answer(d.kind === 2 ? self.NO : d.kind === 1 ? self.CANCEL : self.OK, ''); }
    };
    (field || first).focus();
  },
  answer: function (answer, text) {
    var d = this.shown;
    if (!d || this.settling) return;
    var n = lengthBytesUTF8(text) + 1, ptr = Module._malloc(n);
    stringToUTF8(text, ptr, n);
    Module._mk_web_dialog_answer(d.handle, answer, ptr);
    Module._free(ptr);
    // The app handles the answer in its next frame; the dialog stays till then.
    this.settling = {dialog: d, frame: MKWeb.frames, flushing: false};
    if (d.card) {
      d.card.classList.add('settling');
      d.card.querySelectorAll('button, input').forEach(function (b) { b.disabled = true; });
    }
  },
  // After every frame: an answered dialog goes once its writes are kept.
  frame: function () {
    var s = this.settling, self = this;
    if (!s || s.flushing || MKWeb.frames <= s.frame) return;
    s.flushing = true;
    MKWeb.storage.flush().then(function () {
      if (self.settling !== s) return;
      self.settling = null;
      document.getElementById('mk-dialog').style.display = 'none';
      self.next();
    });
  }
};
