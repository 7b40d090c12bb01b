/*
 * Cuts a text held in memory into tokens and looks up key = value settings in it. load and
 * loadText each replace the held text and put the cursor at its start. nextToken moves that one
 * cursor on by a token, and findValue and findBool scan with it from the start, so a lookup also
 * moves the position of a caller reading token by token.
 */
#include "base/text_tokenizer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSpace(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordByte(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }
unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    return *a == *b;
}

}  // namespace

FileReadResult TextTokenizer::load(const char* path, uint64_t maxBytes) {
    // The view goes before the buffers it may point into, so a failed load leaves no view of freed
    // bytes.
    text_ = {};
    ownText_.clear();
    loaded_ = false;
    cursor_ = tokenStart_ = 0;
    const FileReadResult result = readWholeFile(path, maxBytes, file_);
    if (result != FileReadResult::Ok) return result;
    text_ = {reinterpret_cast<const char*>(file_.data()), file_.size()};
    loaded_ = true;
    return result;
}

void TextTokenizer::loadText(std::string text) {
    file_ = FileBytes();
    ownText_ = std::move(text);
    text_ = ownText_;
    loaded_ = true;
    cursor_ = tokenStart_ = 0;
}

bool TextTokenizer::nextToken(char* out) {
    const size_t n = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    size_t pos = cursor_;
    while (pos < n && isSpace(bytes[pos])) ++pos;
    if (pos >= n) {
        tokenStart_ = cursor_ = n;
        return false;
    }
    tokenStart_ = pos;
    const unsigned char first = bytes[pos++];
    // Signs are not part of a number: "-1.5" comes out as "-" and then "1.5".
    if (isDigit(first)) {
        while (pos < n && (isDigit(bytes[pos]) || bytes[pos] == '.')) ++pos;
    } else if (isLetter(first) || first == '_') {
        while (pos < n && isWordByte(bytes[pos])) ++pos;
    }
    cursor_ = pos;
    if (out) {
        size_t len = pos - tokenStart_;
        if (len > MaxTokenLength) len = MaxTokenLength;
        std::memcpy(out, bytes + tokenStart_, len);
        out[len] = 0;
    }
    return true;
}

bool TextTokenizer::findValue(char* out, const char* key) {
    cursor_ = 0;
    // out is the scratch buffer for each token scanned, so after false it may hold the last token
    // read.
    while (nextToken(out)) {
        if (!equalsIgnoringCase(out, key)) continue;
        if (!nextToken(out)) return false;
        if (out[0] != '=') continue;
        if (!nextToken(out)) return false;
        return true;
    }
    return false;
}

bool TextTokenizer::findBool(bool& out, const char* key) {
    char value[TokenBufferSize];
    if (!findValue(value, key)) return false;
    // The words are tried first because atoi gives 0 for text without leading digits: "2" is true,
    // "yes" is false.
    if (equalsIgnoringCase(value, "True"))
        out = true;
    else if (equalsIgnoringCase(value, "False"))
        out = false;
    else
        out = std::atoi(value) != 0;
    return true;
}
