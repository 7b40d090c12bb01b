#pragma once
// How a light can change while the scene runs, as its animation states it: what a shadow
// map made once must cover. A light whose position never changes keeps one map, made at
// the largest radius it can have; one that moves needs a new map every frame.

#include "world/light.h"

enum class LightChange {
    Still,       // position and radius as they stand
    Pulsing,     // the radius swings between smallestRadius and largestRadius
    Flickering,  // the radius is either 0 (off) or largestRadius
    Moving,      // the position changes; the radius lies between the two
};

struct LightMotion {
    LightChange change = LightChange::Still;
    float smallestRadius = 0;
    float largestRadius = 0;

    bool positionChanges() const { return change == LightChange::Moving; }
};

// A light nothing animates, such as the lights of a map from an editor.
inline LightMotion steadyLightMotion(const Light& light) { return {LightChange::Still, light.radius, light.radius}; }
