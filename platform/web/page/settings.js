// The page's deployment settings (scripts/web.sh writes its own beside the
// page): the library server's address ("" is the page's own host) and the
// access value the library server expects (unset: the app's default).
window.MK_SETTINGS = window.MK_SETTINGS || {server: ''};
