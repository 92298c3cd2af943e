#pragma once
// Native stand-ins for the DOS file commands and services; no command interpreter.
#include <string>

bool path_exists(const std::string& dos_path);
bool is_directory(const std::string& dos_path);
bool is_regular_file(const std::string& dos_path);
// What the name itself is: a symlink is neither, and lies nowhere to count as present.
bool names_anything(const std::string& dos_path);
bool is_plain_directory(const std::string& dos_path);
// The entries of a directory ("." and ".." aside); -1 when it cannot be read.
int count_entries(const std::string& dos_path);
bool make_directory(const std::string& dos_path);
// Writes bytes as a new file: whatever had the name (a link included) is unlinked first.
bool write_new_file(const std::string& dos_path, const std::string& bytes);
// Writes bytes as a new file only while nothing (a link included) has the name; false,
// with nothing written, when something has.
bool create_file_exclusively(const std::string& dos_path, const std::string& bytes);
// The bytes of a regular file (never through a symlink) of at most limit bytes; false
// for anything else.
bool read_small_file(const std::string& dos_path, size_t limit, std::string& bytes);
// Removes an empty directory.
bool remove_directory(const std::string& dos_path);
// Deletes a file; like DOS, refuses directories and read-only files.
bool delete_file(const std::string& dos_path);
// Renames; like DOS, refuses when the new name is another existing entry.
bool rename_file(const std::string& from, const std::string& to);
// "copy FILE TARGET": into TARGET when it is a directory, else onto the file TARGET. The
// source must be a regular file (a symlink is refused); the copy keeps its modification time.
// The copy is always a new file: whatever had its name (a link to another file included)
// is unlinked first, never written through.
bool copy_file(const std::string& from, const std::string& to);
// Copies FILE to the new file TO, refusing when anything of that name exists there (a
// symlink too): nothing already in place is ever written over. Same source rules as copy_file.
bool copy_to_new_file(const std::string& from, const std::string& to);
// Current directory as a DOS path with drive, "C:\..." with backslashes.
std::string current_directory();
bool change_directory(const std::string& dos_path);
// Drives: 1 is A. The host has one root, which every drive names; setting is accepted.
int current_drive();
void set_current_drive(int drive);
