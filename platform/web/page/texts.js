// The page's own texts (the loading screen, the dialogs' buttons, its
// notices) in Arabic and English. They follow the app's interface language
// once the app runs (MKText.lang, set every frame); before, Arabic, as the
// app starts in Arabic. {name} in a text is filled in by get().
window.MKText = {
  lang: 'ar',
  table: {
    title: {ar: 'مقام كيز', en: 'maqamkeys'},
    loading: {ar: 'جار التحميل…', en: 'Loading…'},
    loadingSize: {ar: 'جار تحميل {mb} ميغابايت…', en: 'Loading {mb} MB…'},
    loadFailed: {ar: 'تعذر تحميل التطبيق. تحقق من الاتصال بالإنترنت ثم أعد تحميل الصفحة.',
                 en: 'The app could not be loaded. Check the internet connection, then reload the page.'},
    rotate: {ar: 'أدر الهاتف أفقيا للعزف', en: 'Turn the phone sideways to play'},
    ok: {ar: 'موافق', en: 'OK'},
    cancel: {ar: 'إلغاء', en: 'Cancel'},
    yes: {ar: 'نعم', en: 'Yes'},
    no: {ar: 'لا', en: 'No'},
    saving: {ar: 'جار الحفظ…', en: 'Saving…'},
    soundMissing: {ar: 'هذا الصوت غير متوفر الآن. تحقق من الاتصال بالإنترنت.',
                   en: 'This sound is not available now. Check the internet connection.'},
    noStorage: {ar: 'لا يسمح هذا المتصفح بحفظ الملفات: لن تبقى المعزوفات بعد إغلاق الصفحة.',
                en: 'This browser keeps no files: songs will be lost when the page closes.'},
    storageFailed: {ar: 'تعذر حفظ التغييرات في ذاكرة المتصفح.',
                    en: 'The changes could not be kept in the browser\'s storage.'},
    offlineQuota: {ar: 'لا تتسع ذاكرة المتصفح لحفظ التطبيق للعمل دون اتصال.',
                   en: 'The browser\'s storage is too small to keep the app for use offline.'},
    offlineFailed: {ar: 'تعذر تجهيز التطبيق للعمل دون اتصال.',
                    en: 'The app could not be made ready for use offline.'},
    bankProgress: {ar: 'تنزيل الأصوات للعمل دون اتصال: {pct}%', en: 'Downloading the sounds for use offline: {pct}%'}
  },
  get: function (key, vars) {
    var entry = this.table[key];
    if (!entry) return key;
    var text = entry[this.lang] || entry.ar;
    Object.keys(vars || {}).forEach(function (k) { text = text.split('{' + k + '}').join(String(vars[k])); });
    return text;
  },
  // Fills the page's elements that carry data-text="key".
  apply: function (root) {
    var self = this;
    document.documentElement.lang = this.lang;
    document.documentElement.dir = this.lang === 'ar' ? 'rtl' : 'ltr';
    (root || document).querySelectorAll('[data-text]').forEach(function (el) {
      el.textContent = self.get(el.getAttribute('data-text'));
    });
  },
  setLanguage: function (lang) {
    if (lang === this.lang) return;
    this.lang = lang;
    this.apply();
  }
};
