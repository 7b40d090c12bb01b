/*
 * Keeps one message with a time limit, and holds the helpers that fit text to the screen. show
 * stores the wrapped message without a time; text, given the frame's time, starts the clock and
 * empties the message when it runs out. wrapLongLines splits at line feeds and passes just the
 * overlong lines to wrapLines.
 */
#include "app/status_line.h"

#include "app/frame_clock.h"

void StatusLine::show(const std::string& text) {
    text_ = wrapLines(text, LineLength);
    started_ = false;
}

const std::string& StatusLine::text(double sceneTime) {
    if (!text_.empty() && !started_) {
        // show knows no time, so the first text call after it sets the start.
        since_ = sceneTime;
        started_ = true;
    }
    // A clock that went back (it never should) ends the message rather than stretching it.
    if (!text_.empty() && (sceneTime - since_ >= ShownSeconds * TimeUnitsPerSecond || sceneTime < since_))
        text_.clear();
    return text_;
}

std::string wrapLines(const std::string& text, size_t width) {
    std::string wrapped;
    size_t lineStart = 0;  // in wrapped
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const size_t end = space == std::string::npos ? text.size() : space;
        std::string word = text.substr(at, end - at);
        at = end == text.size() ? end : end + 1;
        const size_t lineLength = wrapped.size() - lineStart;
        // The 1 is the joining space: at width 5, "ab cd efghijk" becomes "ab cd", "efghi" and
        // "jk".
        if (lineLength > 0 && lineLength + 1 + word.size() <= width) {
            wrapped += ' ';
        } else if (lineLength > 0) {
            wrapped += '\n';
            lineStart = wrapped.size();
        }
        while (word.size() > width) {
            wrapped += word.substr(0, width) + '\n';
            lineStart = wrapped.size();
            word.erase(0, width);
        }
        wrapped += word;
    }
    return wrapped;
}

std::string wrapLongLines(const std::string& text, size_t width) {
    std::string wrapped;
    size_t at = 0;
    while (at < text.size()) {
        const size_t feed = text.find('\n', at);
        const size_t end = feed == std::string::npos ? text.size() : feed;
        const std::string line = text.substr(at, end - at);
        wrapped += line.size() > width ? wrapLines(line, width) : line;
        if (feed != std::string::npos) wrapped += '\n';
        at = end + 1;
    }
    return wrapped;
}

std::string shortened(const std::string& text, size_t most) {
    if (text.size() <= most) return text;
    // Index most itself counts: "ab cd ef" with most 5 gives "ab cd ...". A space at 0 would leave
    // no words.
    const size_t space = text.rfind(' ', most);
    return text.substr(0, space == std::string::npos || space == 0 ? most : space) + " ...";
}
