#pragma once
// Editing an existing configuration page by page, left through the exit page.

// Page 1 first; PgUp and PgDn (also I and Q) turn pages, an item's key edits it, Esc opens
// the exit page, which saves, discards or goes back to the page.
void run_page_editor();
