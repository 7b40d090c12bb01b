#pragma once
// A level file's text as the readers take it: UTF-8 (or plain ASCII) as it is, UTF-16 of either
// byte order (newer editors export it, always with its byte-order mark) converted to UTF-8.

#include <cstdint>
#include <span>
#include <string>

#include "base/file_bytes.h"

enum class LevelTextEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

// The text of bytes, converted when they start with a UTF-16 byte-order mark (which is left
// out). TooLarge, with text empty, when the text would be longer than maxBytes; OutOfMemory
// when it cannot be had. A unit that is not half of a proper surrogate pair becomes U+FFFD; an
// odd last byte is dropped.
FileReadResult decodeLevelText(std::span<const uint8_t> bytes, uint64_t maxBytes, std::string& text,
                               LevelTextEncoding* encoding = nullptr);

// Reads the file whole (base/file_bytes.h) and decodes it. A converted text over maxBytes is
// TooLarge, as a file over it is.
FileReadResult readLevelText(const char* path, uint64_t maxBytes, std::string& text,
                             LevelTextEncoding* encoding = nullptr);
