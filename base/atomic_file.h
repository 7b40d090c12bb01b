#pragma once
// Saving files so that no reader ever sees half of one, and a failed save leaves what was
// there: the bytes go to a temporary file beside the target, are flushed to the disk and get
// the replaced file's permissions (a new file the usual ones, 0666 less the umask), and only
// the complete file takes the name; a failed save removes its temporary file. A save to a
// symbolic link replaces the file at the end of its chain of links and keeps the links.
// A write past the file-size limit is an error like a full disk, not the SIGXFSZ that would
// end the process.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Creates or replaces path (through its links). On failure the old file stays as it was and
// error says why.
bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Whether path could be replaced now: a one-byte temporary file beside it is written, flushed
// and removed (the folder exists and takes files, the disk is not full, path is no folder).
// For a program that would otherwise find out only after long work. False with error saying
// why.
bool checkFileReplaceable(const std::string& path, std::string& error);

// Writes bytes under the first of nameFor(first), nameFor(first + 1), ... that is free, and
// never over an existing file, even while other processes pick names in the same folder: the
// complete file is linked to each candidate in turn, and a link fails on a name that exists.
// On a file system without links each candidate is claimed by creating it exclusively, and
// the complete file renamed over it: the name may show an empty file for that moment.
// Returns the name taken; empty on failure, with error saying why.
std::string createFileUnderFreeName(const std::function<std::string(int)>& nameFor, int first,
                                    std::span<const uint8_t> bytes, std::string& error);

