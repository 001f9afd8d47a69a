// Dialogs as HTML overlays: the text in its reading order (dir="auto": Arabic
// right to left), a text field for the phone's own keyboard, OK / Cancel or
// Yes / No. One shows at a time; the next waits.
MKWeb.dialogs = {
  queue: [],
  shown: null,
  // The answers as the C++ side counts them (DialogAnswer).
  OK: 0, CANCEL: 1, YES: 2, NO: 3,
  open: function (handle, kind, text, defaultText) {
    this.queue.push({handle: handle, kind: kind, text: text, defaultText: defaultText});
    if (!this.shown) this.next();
  },
  next: function () {
    var d = this.queue.shift();
    this.shown = d || null;
    if (!d) return;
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
      b.textContent = label;
      b.addEventListener('click', function () { self.answer(answer, field ? field.value : ''); });
      row.appendChild(b);
      return b;
    };
    var first;
    if (d.kind === 2) { first = button('Yes', this.YES); button('No', this.NO); }
    else { first = button('OK', this.OK); if (d.kind === 1) button('Cancel', this.CANCEL); }
    card.appendChild(row);
    box.appendChild(card);
    box.style.display = 'flex';
    box.onkeydown = function (e) {
      if (e.key === 'Enter') { e.preventDefault(); self.answer(d.kind === 2 ? self.YES : self.OK, field ? field.value : ''); }
      if (e.key === 'Escape') { e.preventDefault(); self.answer(d.kind === 2 ? self.NO : d.kind === 1 ? self.CANCEL : self.OK, ''); }
    };
    (field || first).focus();
  },
  answer: function (answer, text) {
    var d = this.shown;
    if (!d) return;
    document.getElementById('mk-dialog').style.display = 'none';
    var n = lengthBytesUTF8(text) + 1, ptr = Module._malloc(n);
    stringToUTF8(text, ptr, n);
    Module._mk_web_dialog_answer(d.handle, answer, ptr);
    Module._free(ptr);
    this.next();
  }
};
