// The page's deployment settings (scripts/web.sh writes its own beside the
// page): the library server's address ("" is the page's own host), the
// access value the library server expects (unset: the app's default), and
// cacheBank: false to keep the page from fetching the whole sound bank in
// the background after a first visit (sounds are then kept as they are
// used; an instrument never used online is silent offline).
window.MK_SETTINGS = window.MK_SETTINGS || {server: ''};
