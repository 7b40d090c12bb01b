#pragma once
// Saving files so that no reader ever sees half of one, and a failed save leaves what was
// there: the bytes go to a temporary file beside the target, are flushed to the disk and get
// the usual permissions (0666 less the umask), and only the complete file takes the name.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Creates or replaces path. On failure the old file stays as it was and error says why.
bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Writes bytes under the first of nameFor(first), nameFor(first + 1), ... that is free, and
// never over an existing file, even while other processes pick names in the same folder: the
// complete file is linked to each candidate in turn, and a link fails on a name that exists.
// Returns the name taken; empty on failure, with error saying why.
std::string createFileUnderFreeName(const std::function<std::string(int)>& nameFor, int first,
                                    std::span<const uint8_t> bytes, std::string& error);

