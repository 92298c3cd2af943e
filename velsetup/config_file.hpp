#pragma once
// velmoro.cfg as velsetup writes it: read once at start-up, then rewritten whole on saving.

constexpr const char* SETUP_CONFIG_NAME = "velmoro.cfg";

// Writes every value to a fresh file beside velmoro.cfg, syncs it and renames it over the
// old one, so that the file is never seen empty, half-written or with an older file's tail;
// shows "Configuration saved!". A failed write leaves the old file as it was and says so
// on the screen instead. False when it failed.
bool save_config();

// True when velmoro.cfg could be written now (a fresh file beside it can be made).
bool config_file_writable();
