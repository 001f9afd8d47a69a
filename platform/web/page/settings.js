// The page's deployment settings (scripts/web.sh writes its own beside the
// page): the library server's address; "" is the page's own host.
window.MK_SETTINGS = window.MK_SETTINGS || {server: ''};
