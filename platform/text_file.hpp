#pragma once
// Files opened with their DOS modes. Text mode: every '\n' written becomes CR LF; on
// reading, CR before LF is dropped and a Ctrl-Z byte ends the file. A 'b' in the mode
// means binary, byte for byte. "r+" needs the file to exist and be writable; "w" creates
// or empties; "a" creates or appends.
#include <cstddef>
#include <string>

struct DosFile;

// Opens a DOS path; nullptr when it cannot be opened.
DosFile* file_open(const std::string& dos_path, const char* mode);
// Closes the file; false when what was still buffered could not be written (a full disk).
bool file_close(DosFile* file);
// Closes every file still open (the error exit).
void file_close_all();
// Reads up to size bytes (text mode: translated); returns the count, 0 at the end.
size_t file_read(DosFile* file, void* data, size_t size);
// Reads one byte; -1 at the end of the file.
int file_getc(DosFile* file);
// Writes the bytes (text mode: translated); false on a write error.
bool file_write(DosFile* file, const std::string& data);
bool file_write(DosFile* file, const void* data, size_t size);
// Binary files: positions and size.
bool file_seek(DosFile* file, long offset);
bool file_flush(DosFile* file);

// Whole-file helpers on top of the above.
bool read_text_file(const std::string& dos_path, std::string& text);
bool append_text_file(const std::string& dos_path, const std::string& text);
