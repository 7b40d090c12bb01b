#pragma once
// A receiver of the tests' own for the shadow lookups: a plane drawn flat into the viewport
// (its two in-plane axes across and up), each pixel the lookup's answer for the plane's point
// there, grey from black (in shadow) to white (lit).

#include <string>

#include "render/shadow_shaders.h"

namespace shadow_receiver {

inline std::string vertexSource(ShaderLanguage language) {
    return shadowVertexPrelude(language) + R"(
VERTEX_INPUT vec3 position;
uniform vec3 shadowLight;
uniform vec3 planeOrigin;
uniform vec3 planeAcross;
uniform vec3 planeUp;
uniform float planeHalfSize;
VERTEX_OUTPUT vec3 fromLight;
void main() {
    fromLight = position - shadowLight;
    vec3 p = position - planeOrigin;
    gl_Position = vec4(dot(p, planeAcross) / planeHalfSize, dot(p, planeUp) / planeHalfSize, 0.0, 1.0);
}
)";
}

inline std::string fragmentSource(ShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    return shadowLookupFragmentStart(language, storage, filter) + R"(
uniform SHADOW_SAMPLER shadowMap;
uniform vec3 planeNormal;
uniform float twoSided;
uniform float mapRadius;
uniform float faceSize;
FRAGMENT_INPUT vec3 fromLight;
void main() {
    float lit = shadowLight(shadowMap, fromLight, planeNormal, twoSided, mapRadius, faceSize);
    FRAGMENT_COLOUR = vec4(vec3(lit), 1.0);
}
)";
}

}  // namespace shadow_receiver
