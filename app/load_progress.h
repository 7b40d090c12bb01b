#pragma once
// A long load: nothing during its first second (most loads are over by then, and the window's
// events wait for the message loop), then the window's events handled as the load goes, a
// line when a step begins and at most one a second within it, and a bar in the window as it
// moves.

#include <string>
#include <string_view>

// How far a load has come: the step under way and the share of the whole load done.
struct LoadProgress {
    const char* step = "";
    double done = 0;  // 0 to 1
};

class LoadProgressPacing {
public:
    static constexpr double QuietSeconds = 1;
    static constexpr double SecondsPerLine = 1;
    static constexpr double SecondsPerBar = 0.1;

    struct Due {
        bool events = false;  // the window's events handled now
        bool line = false;    // a line on standard error
        bool bar = false;     // the bar drawn again
    };
    // What to show for progress reported seconds after the load began. The end (done 1)
    // gets no line: the shell says how long the whole load took.
    Due update(const LoadProgress& progress, double seconds);
    // Whether anything was shown, so that the load's end gets its line too.
    bool anyShown() const { return shown_; }

private:
    std::string step_;  // of the last line
    double lineAt_ = -1, barAt_ = -1;
    bool shown_ = false;
};

// "the textures, 23 % done"
std::string describeLoadProgress(const LoadProgress& progress);

// The bar over a black drawable of width x height pixels: a grey frame, filled in white for
// the share done, with label (the step under way) over it in white capitals. Drawn by
// scissored clears, which no texture, blend or program state touches, on every kind of
// context; every state it sets (scissor, clear colour, colour mask) is put back.
void drawLoadBar(int width, int height, double done, std::string_view label = {});
