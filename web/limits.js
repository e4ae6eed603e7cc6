// The sizes where the page and its worker change how they treat a long
// description: each is the other's too, so they stand here once.

// Above this size explain's facts are not made: the module would keep a
// line's facts for every line, besides check's problems, in memory that
// never shrinks.
export const explainLimit = 4 * 1024 * 1024;
// Where check finds more problems than the page takes at once, the list
// shows the first this many.
export const listLimit = 200;
// The browser's storage keeps about 5 million characters for a page: no
// larger draft is kept.
export const draftLimit = 4 * 1024 * 1024;
