#pragma once
// Whole-file tokenizer shared by the settings file and the level reader.
// Tokens: a run of digits and dots, a word of letters/digits/underscores, or any other
// single byte. Whitespace is tab, LF, CR and space; everything else is significant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_bytes.h"

class TextTokenizer {
public:
    // Every caller's token buffer holds this many bytes, terminator included.
    static constexpr size_t TokenBufferSize = 256;
    static constexpr size_t MaxTokenLength = TokenBufferSize - 1;

    TextTokenizer() = default;
    TextTokenizer(const TextTokenizer&) = delete;
    TextTokenizer& operator=(const TextTokenizer&) = delete;

    // Replaces any text held with the file's bytes, read whole (base/file_bytes.h) when it is
    // a regular file of at most maxBytes, and kept as read: a level of 100 MB takes 100 MB, not
    // twice that. A file that cannot be read (OutOfMemory included) leaves no text.
    FileReadResult load(const char* path, uint64_t maxBytes);
    // Same as load, from memory (tests, tools).
    void loadText(std::string text);

    // Copies the next token into out (TokenBufferSize bytes) when out is not null.
    // A token longer than MaxTokenLength is consumed whole but copied cut to MaxTokenLength
    // bytes, so an oversized token can never overrun the buffer nor split into two tokens.
    bool nextToken(char* out);

    // Scans from the start for: key (ASCII case ignored), '=', value. The first match wins.
    bool findValue(char* out, const char* key);
    // findValue, then True/False (case ignored) or atoi(value) != 0. out untouched if absent.
    bool findBool(bool& out, const char* key);

    bool hasText() const { return loaded_; }
    size_t size() const { return text_.size(); }
    size_t cursor() const { return cursor_; }
    size_t tokenStart() const { return tokenStart_; }
    void rewind() { cursor_ = 0; }

private:
    FileBytes file_;        // the text of load
    std::string ownText_;   // the text of loadText
    std::string_view text_;  // whichever of the two is held
    bool loaded_ = false;
    size_t tokenStart_ = 0;
    size_t cursor_ = 0;
};
