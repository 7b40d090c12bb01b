#pragma once
// A message over the picture for a few seconds: what a key's command has to tell (a save
// that failed, a path file refused), for a user in full screen, who sees no terminal.

#include <string>

class StatusLine {
public:
    static constexpr double ShownSeconds = 5;
    // Lines are cut at spaces to this many glyphs: what the overlay's message size fits
    // across the screen.
    static constexpr size_t LineLength = 52;

    // Replaces the message shown; its seconds start with the next frame that draws it.
    void show(const std::string& text);
    // The message, wrapped into lines, while its time lasts at sceneTime (in frame clock
    // units); empty before any message and once it is over.
    const std::string& text(double sceneTime);

private:
    std::string text_;
    double since_ = 0;
    bool started_ = false;
};

// text as it is when it has at most most bytes; else cut at its last space within them, with
// " ..." after: a note too long to read over the picture in its seconds.
std::string shortened(const std::string& text, size_t most);
// text cut into lines of at most width bytes at its spaces (a longer word is cut where the
// line ends).
std::string wrapLines(const std::string& text, size_t width);
// Each line of text that is longer than width wrapped as wrapLines does; the others, with
// their runs of spaces, as they are.
std::string wrapLongLines(const std::string& text, size_t width);
