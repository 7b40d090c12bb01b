#pragma once
// What a frame is seen through, as a value: the projection and the view made by our own
// maths (base/matrix.h), their product as GL forms it, the frustum they bound, and the eye
// the lights are seen from. Whatever draws in the world takes it as an argument: the GLSL
// programs as uniforms, the fixed-function passes through the renderer's matrices.

#include "base/matrix.h"
#include "base/vector_math.h"
#include "world/frustum.h"

struct View {
    Mat4 projection;      // eye space to clip space
    Mat4 view;            // world to eye space
    Mat4 viewProjection;  // projection x view, multiplied as GL multiplies its matrix stack
    Frustum frustum;
    // The camera's position for the lights' half-angle vectors and the coronas' sight
    // tests; the frame moves the camera after taking the matrices, so this may lie ahead of
    // the view's own origin.
    Vec3 eye;

    View(const Mat4& projectionMatrix, const Mat4& viewMatrix, const Vec3& eyePosition)
        : projection(projectionMatrix),
          view(viewMatrix),
          viewProjection(projectionMatrix * viewMatrix),
          frustum(Frustum::fromMatrices(projectionMatrix, viewMatrix)),
          eye(eyePosition) {}
};
