// Sharing a file of the storage: the system share sheet where the browser
// has the Web Share API for files, else a download of the file.
MKWeb.share = {
  share: function (path, title, text, mime) {
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return; }
    var name = path.split('/').pop();
    var file = new File([bytes], name, {type: mime || 'application/octet-stream'});
    if (navigator.canShare && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: title, text: text}).catch(function () {});
      return;
    }
    var a = document.createElement('a');
    a.href = URL.createObjectURL(file);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
};
