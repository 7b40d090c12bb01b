// A caster drawn into one face of a light's shadow cube: the face's axes turn the point's
// offset from the light into the face's clip position (base/cube_faces.h), so each point lands
// on the texel GL samples for its direction. The depth this gives orders the casters of a
// texel for the depth test of the distance forms; what the map holds is the radial distance
// the fragment stage writes. The prelude gives the language's words.

VERTEX_INPUT vec3 position;

uniform vec3 shadowLight;
uniform vec3 faceS;
uniform vec3 faceT;
uniform vec3 faceMajor;
uniform float shadowRadius;

VERTEX_OUTPUT vec3 fromLight;

void main() {
    vec3 v = position - shadowLight;
    fromLight = v;
    float ma = dot(v, faceMajor);
    // Near a thousandth of the radius, far at the radius: nothing beyond lies in the light.
    float nearPlane = shadowRadius * 0.001;
    float farPlane = shadowRadius;
    gl_Position = vec4(dot(v, faceS), dot(v, faceT),
                       (ma * (farPlane + nearPlane) - 2.0 * farPlane * nearPlane) / (farPlane - nearPlane), ma);
}
