#pragma once
// The first configuration: every item of every page offered once, then saved.

// Pages 1 to 5 in turn, each item with its editor (page 4's conditional items only while
// their condition holds); no key skips an item. Ends with save_config; false when that failed.
bool run_guided_pass();
