#pragma once
// Editing one item of the table with its own editor, as both the guided pass and the
// paged editor do.
#include "velsetup/item_table.hpp"

// Runs the item's editor; choices and numbers are followed by the page's values painted
// again (text items repaint them themselves, the GIF minimums their own values).
void edit_setup_item(const SetupItem& item);
