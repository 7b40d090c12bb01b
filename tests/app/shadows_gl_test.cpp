// glsl_full's shadows on Mesa, judged by the tree's own line of sight: for one light at a time
// (the others switched off), every pixel of the opaque pass is taken back to its world point
// from the depth buffer and the view's matrices, and BspTree::segmentBlocked says whether a
// wall stands between it and the light. A pixel the tree calls blocked must be as dark as with
// the light off; one it calls clear must keep the light it has without shadows. Pixels near a
// shadow's edge, where a ray a couple of map texels away gets the other answer, are left out:
// the maps resolve the edge no finer. Both modes, the load's still maps and the wandering
// light's map of the frame, on a compatibility context (distances compared by hand) and a
// core-profile one (the shadow sampler).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/lights.h"
#include "app/scene.h"
#include "app/scene_frame.h"
#include "gfx/gl/gl_core.h"
#include "render/frame_counters.h"
#include "render/shadow_cubes.h"
#include "render/view.h"
#include "tests/support/core_gl_context.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int Width = 320, Height = 240;
// The band round a shadow's edge left out, in map texels at a face's middle.
constexpr double BandTexels = 2;

struct Point {
    double x = 0, y = 0, z = 0;
};

// The frame of a pose with the given lights, the opaque pass alone: colour and depth.
struct Drawn {
    std::vector<unsigned char> rgba;
    std::vector<float> depth;
    FrameCounters counters;
};

Drawn drawOpaque(Scene& scene, const View& view, const std::vector<Light>& lights) {
    Drawn drawn;
    gl.glViewport(0, 0, Width, Height);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    scene.renderer().applyDepthFunction(GL_LEQUAL);
    scene.lighting().drawPass(0, view, lights, &drawn.counters);
    scene.renderer().apply();
    gl.glDisable(GL_DEPTH_TEST);
    drawn.rgba.resize(size_t(Width) * Height * 4);
    drawn.depth.resize(size_t(Width) * Height);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(GL_BACK);
    gl.glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.rgba.data());
    gl.glReadPixels(0, 0, Width, Height, GL_DEPTH_COMPONENT, GL_FLOAT, drawn.depth.data());
    return drawn;
}

// The world point a pixel (x, y from the bottom row) shows at the depth read back, in double:
// the projection undone for the eye's point, the view's rotation and translation for the world.
Point worldPoint(const View& view, int x, int y, float depth) {
    const std::array<float, 16>& p = view.projection.m;
    const double ndcX = (x + 0.5) / Width * 2 - 1, ndcY = (y + 0.5) / Height * 2 - 1, ndcZ = 2.0 * depth - 1;
    const double eyeZ = -double(p[14]) / (ndcZ + double(p[10]));
    const double eyeX = ndcX * -eyeZ / double(p[0]), eyeY = ndcY * -eyeZ / double(p[5]);
    // view = [R t]: world = R^T (eye - t).
    const std::array<float, 16>& v = view.view.m;
    const double e[3] = {eyeX - v[12], eyeY - v[13], eyeZ - v[14]};
    Point w;
    w.x = v[0] * e[0] + v[1] * e[1] + v[2] * e[2];
    w.y = v[4] * e[0] + v[5] * e[1] + v[6] * e[2];
    w.z = v[8] * e[0] + v[9] * e[1] + v[10] * e[2];
    return w;
}

Vec3 toVec(const Point& p) { return Vec3(float(p.x), float(p.y), float(p.z)); }

// Whether a surface other than the one the seen point lies on (or one in its plane) stands
// between from (the seen point moved off its surface) and q, crossed from either side.
bool separated(const BspTree& tree, const Vec3& seen, const Vec3& from, const Vec3& q) {
    for (const auto& [start0, to] : {std::pair{from, q}, std::pair{q, from}}) {
        Vec3 start = start0;
        for (int crossing = 0; crossing < 4; ++crossing) {
            Vec3 hit;
            int polygon = -1;
            if (!tree.segmentBlocked(start, to, hit, polygon)) break;
            // The depth buffer places the seen point within a few hundredths of its surface.
            if (std::abs(tree.polygons()[size_t(polygon)].plane.distanceWide(seen)) > 0.1) return true;
            // Its own surface: on from just past it.
            Vec3 step = to - start;
            step.normalize();
            start = hit + step * 0.01f;
        }
    }
    return false;
}

// What the tree says of a point seen on a surface: whether a wall stands between it and the
// light, and whether that is certain at the maps' resolution: rays within two map texels of
// its own, at its distance, all say the same, and reach points that no other surface parts
// from it (a floor's edge within a texel or two of a wall's foot leaves the map unable to tell
// them apart). The point is first moved half a unit towards the light, off its own surface.
struct Sight {
    bool blocked = false;
    bool certain = false;
};

Sight sightOf(const BspTree& tree, const Point& seen, const Vec3& light) {
    Point d{light.x - seen.x, light.y - seen.y, light.z - seen.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    Sight sight;
    if (length < 2) return sight;
    d = {d.x / length, d.y / length, d.z / length};
    const Point from{seen.x + d.x * 0.5, seen.y + d.y * 0.5, seen.z + d.z * 0.5};
    Vec3 hit;
    int polygon = -1;
    sight.blocked = tree.segmentBlocked(toVec(from), light, hit, polygon);
    // Two axes across the ray, and two texels' angle at the face's middle.
    Point u = std::abs(d.x) < 0.9 ? Point{0, -d.z, d.y} : Point{d.z, 0, -d.x};
    const double un = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = {u.x / un, u.y / un, u.z / un};
    const Point v{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    const double texel = length * 2.0 / ShadowFaceSize;
    sight.certain = true;
    // A ring at one texel and one at two, so that a thin caster inside them is met too.
    for (int k = 0; k < 16 && sight.certain; ++k) {
        const double a = k * 3.14159265358979 / 8;
        const double across = (k % 2 ? BandTexels : BandTexels / 2) * texel;
        const double cu = std::cos(a) * across, cv = std::sin(a) * across;
        const Vec3 q = toVec({from.x + u.x * cu + v.x * cv, from.y + u.y * cu + v.y * cv, from.z + u.z * cu + v.z * cv});
        sight.certain = tree.segmentBlocked(q, light, hit, polygon) == sight.blocked &&
                        !separated(tree, toVec(seen), toVec(from), q);
    }
    return sight;
}

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dotOf(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether the pixel and its four neighbours show points of one flat surface: not a crease or
// a silhouette, where the pixel's point may belong to either side.
bool insideOneSurface(const View& view, const std::vector<float>& depth, int x, int y) {
    if (x < 1 || y < 1 || x + 1 >= Width || y + 1 >= Height) return false;
    const auto at = [&](int px, int py) { return worldPoint(view, px, py, depth[size_t(py) * Width + size_t(px)]); };
    const Point p = at(x, y), left = at(x - 1, y), right = at(x + 1, y), down = at(x, y - 1), up = at(x, y + 1);
    const Point a = minus(right, left), b = minus(up, down);
    Point n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(dotOf(n, n));
    if (!(length > 0)) return false;
    n = {n.x / length, n.y / length, n.z / length};
    const double tolerance = 0.05 + 0.01 * std::sqrt(std::max(dotOf(a, a), dotOf(b, b)));
    for (const Point& q : {left, right, down, up})
        if (std::abs(dotOf(n, minus(q, p))) > tolerance) return false;
    return true;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, size_t pixel) {
    int largest = 0;
    for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a[4 * pixel + c]) - int(b[4 * pixel + c])));
    return largest;
}

struct Judged {
    int blockedLit = 0;      // certain-blocked pixels the light lights without shadows
    int blockedWrong = 0;    // ... that shadows leave brighter than the light off
    int clearLit = 0;        // certain-clear pixels the light lights
    int clearWrong = 0;      // ... that shadows darken
    int uncertain = 0;
};

struct Case {
    const char* name;
    int key;       // a tour key: the camera there
    double time;   // scene seconds: the lights as the animation has them then
    int light;     // the one light left on
};

// The scene and the judging, on whichever context the test made current.
class ShadowsJudged : public testing::Test {
protected:
    // The scene goes before the context that holds its GL objects.
    void TearDown() override { loaded.scene.reset(); }

    void loadScene() {
        ASSERT_TRUE(files.ok()) << files.error();
        SceneOptions options;
        options.runDirectory = files.run();
        options.lighting = LightingPath::GlslFull;
        options.shadows = ShadowMode::Soft;
        loaded = Scene::load(options);
        ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
        ASSERT_EQ(loaded.scene->lightingPath(), LightingPath::GlslFull);
        ASSERT_EQ(loaded.scene->shadows().drawn, ShadowMode::Soft) << describeShadows(loaded.scene->shadows());
    }

    // The lights at a scene time, all but one switched off.
    std::vector<Light> onlyLight(double seconds, int keep) {
        std::vector<Light> lights = createLights();
        LightAnimation animation;
        for (double t = 0; t < seconds * TimeUnitsPerSecond; t += 8000) animateLights(lights, t, animation);
        animateLights(lights, seconds * TimeUnitsPerSecond, animation);
        for (size_t i = 0; i < lights.size(); ++i)
            if (int(i) != keep) lights[i].radius = 0;
        return lights;
    }

    View viewAt(int key) {
        const PathKey& k = loaded.scene->cameraPath.key(key);
        const CameraPose pose{{k.x, k.y, k.z}, k.pitch, k.yaw, k.roll};
        return View(sceneProjection(double(Width) / Height), viewMatrix(pose), pose.position);
    }

    // One case in both modes: the frame without shadows, the pixels it lights (against the
    // key's frame with every light off, dark) and what the tree says of each, then each mode's
    // frame against them. The pictures are kept when save is set.
    std::array<Judged, 2> judge(const Case& c, const Drawn& dark, bool save) {
        Scene& scene = *loaded.scene;
        const View view = viewAt(c.key);
        const std::vector<Light> lights = onlyLight(c.time, c.light);
        const Light light = lights[size_t(c.light)];
        scene.setShadows(ShadowMode::Off);
        const Drawn plain = drawOpaque(scene, view, lights);
        std::array<Judged, 2> judged;
        if (plain.counters.lightPasses == 0) return judged;
        struct Seen {
            size_t pixel;
            bool certain, blocked;
        };
        std::vector<Seen> seen;
        const BspTree& tree = scene.tree();
        for (int y = 0; y < Height; y += 2)
            for (int x = 0; x < Width; x += 2) {
                const size_t i = size_t(y) * Width + size_t(x);
                // What the light adds to the pixel without shadows: nothing to judge without it.
                if (plain.depth[i] >= 1.0f || largestDifference(plain.rgba, dark.rgba, i) <= 3) continue;
                const Sight sight = sightOf(tree, worldPoint(view, x, y, plain.depth[i]), light.position);
                seen.push_back({i, sight.certain && insideOneSurface(view, plain.depth, x, y), sight.blocked});
            }
        for (const ShadowMode mode : {ShadowMode::Hard, ShadowMode::Soft}) {
            scene.setShadows(mode);
            const Drawn shadowed = drawOpaque(scene, view, lights);
            Judged& j = judged[mode == ShadowMode::Soft];
            std::vector<unsigned char> marked = shadowed.rgba;
            for (const Seen& s : seen) {
                unsigned char* m = &marked[4 * s.pixel];
                if (!s.certain) {
                    ++j.uncertain;
                    m[2] = 160;
                } else if (s.blocked) {
                    ++j.blockedLit;
                    if (largestDifference(shadowed.rgba, dark.rgba, s.pixel) > 2) {
                        ++j.blockedWrong;
                        m[0] = m[1] = 255;
                        m[2] = 0;
                    }
                } else {
                    ++j.clearLit;
                    if (largestDifference(shadowed.rgba, plain.rgba, s.pixel) > 2) {
                        ++j.clearWrong;
                        m[0] = m[2] = 255;
                        m[1] = 0;
                    }
                }
            }
            if (save) {
                const std::string name = std::string("shadows-") + picturePrefix + c.name + "-";
                testing_pictures::savePicture(name + shadowModeName(mode), shadowed.rgba, Width, Height);
                testing_pictures::savePicture(name + shadowModeName(mode) + "-marked", marked, Width, Height);
                testing_pictures::savePicture(name + "off", plain.rgba, Width, Height);
            }
        }
        return judged;
    }

    // The frame of a key with every light off.
    Drawn darkAt(int key) {
        std::vector<Light> none = createLights();
        for (Light& light : none) light.radius = 0;
        return drawOpaque(*loaded.scene, viewAt(key), none);
    }

    // Every keyStep-th key of the tour at its tour time, every light on its own, in both modes.
    // The pictures of the case with the most pixels in shadow are kept, with a third that marks
    // the pixels left out near edges (blue), and any found too bright (yellow) or too dark
    // (magenta).
    void judgeTour(int keyStep);

    RunDirectory files;
    SceneLoad loaded;
    const char* picturePrefix = "";  // before the kept pictures' names
};

class ShadowsOnMesa : public ShadowsJudged {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        loadScene();
    }
    GlTestContext context{Width, Height};
};

// The same on a core-profile context, where the depth form's shadow sampler compares.
class ShadowsOnMesaCore : public ShadowsJudged {
protected:
    void SetUp() override {
        ASSERT_CORE_GL_CONTEXT(context);
        picturePrefix = "core-";
        loadScene();
    }
    CoreGlTestContext context{Width, Height};
};

void ShadowsJudged::judgeTour(int keyStep) {
    Scene& scene = *loaded.scene;
    ASSERT_EQ(scene.cameraPath.count(), 40);
    std::array<Judged, 2> total;
    std::array<std::string, 2> wrongCases;
    Case most{"most-shadowed", 0, 0, 0};
    int mostBlocked = -1, cases = 0, keys = 0;
    for (int key = 0; key < scene.cameraPath.count(); key += keyStep) {
        ++keys;
        const Drawn dark = darkAt(key);
        for (int light = 0; light < int(scene.lights().size()); ++light) {
            const Case c{"case", key, 2.0 * key, light};
            const std::array<Judged, 2> judged = judge(c, dark, false);
            if (judged[0].blockedLit + judged[0].clearLit == 0) continue;
            ++cases;
            for (size_t m = 0; m < 2; ++m) {
                const Judged& j = judged[m];
                total[m].blockedLit += j.blockedLit;
                total[m].blockedWrong += j.blockedWrong;
                total[m].clearLit += j.clearLit;
                total[m].clearWrong += j.clearWrong;
                total[m].uncertain += j.uncertain;
                if (j.blockedWrong + j.clearWrong > 0)
                    wrongCases[m] += " key " + std::to_string(key) + " light " + std::to_string(light) + ": " +
                                     std::to_string(j.blockedWrong) + " too bright, " +
                                     std::to_string(j.clearWrong) + " too dark;";
            }
            if (judged[1].blockedLit > mostBlocked) {
                mostBlocked = judged[1].blockedLit;
                most = {"most-shadowed", key, 2.0 * key, light};
            }
        }
    }
    judge(most, darkAt(most.key), true);
    // Enough of both to judge by (the whole tour has 528 cases, 22,000 pixels blocked and
    // 600,000 clear), and little left out.
    EXPECT_GT(cases, 10 * keys);
    for (size_t m = 0; m < 2; ++m) {
        const Judged& t = total[m];
        const char* mode = m ? "soft" : "hard";
        SCOPED_TRACE(mode);
        std::printf("%s: %d cases, %d pixels the tree calls blocked, %d clear, %d left out near edges; "
                    "%d too bright, %d too dark\n",
                    mode, cases, t.blockedLit, t.clearLit, t.uncertain, t.blockedWrong, t.clearWrong);
        EXPECT_GT(t.blockedLit, 375 * keys);
        EXPECT_GT(t.clearLit, 10000 * keys);
        EXPECT_LT(t.uncertain, (t.blockedLit + t.clearLit) / 8);
        // No light through walls, anywhere.
        EXPECT_EQ(t.blockedWrong, 0) << wrongCases[m];
        // A clear pixel darkened stands where a light meets a curved surface from behind at
        // the edge of its reach (one in half a million): an acne or a shift of the maps would
        // darken thousands.
        EXPECT_LE(t.clearWrong, t.clearLit / 100000) << wrongCases[m];
    }
}

TEST_F(ShadowsOnMesa, AWallBetweenAPixelAndItsLightDarkensItAndNothingElseDoes) { judgeTour(1); }

// Every other key: the shadow sampler's comparisons, the same answers.
TEST_F(ShadowsOnMesaCore, AWallBetweenAPixelAndItsLightDarkensItAndNothingElseDoes) {
    ASSERT_EQ(loaded.scene->shadows().figures.storage, ShadowCubeStorage::Depth16);
    judgeTour(2);
}

// The maps made at load serve the frames: only a light that stands elsewhere than its map was
// drawn from, or reaches past it, has its map drawn again, in the frame that draws with it.
TEST_F(ShadowsOnMesa, OnlyALightThatMovedHasItsMapDrawnAgain) {
    Scene& scene = *loaded.scene;
    const ShadowFigures figures = scene.shadows().figures;
    EXPECT_EQ(figures.maps, 37) << "a map for every light, the flickering ones included";
    EXPECT_EQ(figures.faceSize, ShadowFaceSize);
    // The maps, the one with nothing in it and the target's depth buffer.
    EXPECT_EQ(figures.bytes, 38 * shadowCubeBytes(figures.storage, ShadowFaceSize) +
                                 shadowTargetBytes(figures.storage, ShadowFaceSize));
    const View view = viewAt(0);  // the hall, where light 0 wanders
    // As the first frame has them: the flickering lights are loaded at 300, drawn at 250.
    std::vector<Light> lights = createLights();
    LightAnimation animation;
    animateLights(lights, 0, animation);
    const auto mapsDrawn = [&] { return drawOpaque(scene, view, lights).counters.shadowMapsDrawn; };
    EXPECT_EQ(mapsDrawn(), 1u) << "the wandering light, from the layout's place to its first frame's";
    EXPECT_EQ(mapsDrawn(), 0u) << "nothing moved";
    lights[0].position.x += 20;
    EXPECT_EQ(mapsDrawn(), 1u) << "the wandering light moved";
    EXPECT_EQ(mapsDrawn(), 0u) << "and stood still";
    // Twenty seconds on: the pulsing lights' radii anywhere up to their largest, the flickering
    // ones on or off, keep the maps of the load.
    for (double t = 0; t < 20 * TimeUnitsPerSecond; t += 8000) animateLights(lights, t, animation);
    EXPECT_EQ(mapsDrawn(), 1u) << "only the wandering light";
    // A light the animation keeps still, moved all the same: its map follows it.
    for (size_t i = 1; i < lights.size(); ++i) lights[i].position.y += 1;
    EXPECT_GE(mapsDrawn(), 5u);
    EXPECT_EQ(mapsDrawn(), 0u);
}

}  // namespace
