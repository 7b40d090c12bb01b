/*
 * Loads the demo's files over several turns of the frame loop and then draws the textures that
 * loaded, printing results for a test to read. A step counter decides what a turn does: load the
 * next piece, draw a frame, or do nothing once the GL program has failed to build. Loaded pictures
 * are uploaded as textures and kept in a list, which each frame lays out from left to right. The
 * input handlers do no drawing; they change offsets and flags that the next frame picks up. The
 * window has to be opened before the first turn, because the texture and shader calls need its GL
 * context.
 */
#include "web/smoke/smoke_program.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

#include "base/text_tokenizer.h"
#include "image/load_image.h"
#include "platform/clock.h"
#include "platform/virtual_keys.h"
#include "platform/web/page.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

// Both are in canvas pixels. Margin is the space at the canvas's left and top edges and also the
// gap between neighbouring pictures; Step is how far one arrow key press moves them.
constexpr int Margin = 16, Step = 8;
// Written as bytes over 255, so that an eight-bit canvas holds exactly those bytes after the
// clear.
constexpr float Backgrounds[2][3] = {{32 / 255.0f, 64 / 255.0f, 96 / 255.0f}, {96 / 255.0f, 32 / 255.0f, 64 / 255.0f}};
// Listed in drawing order, left to right. Each path needs a slash, since loadPicture takes the
// name from after the last one.
constexpr const char* PictureFiles[] = {"../Textures/pearl.jpg", "../Textures/Corona2.png"};

// A full-canvas triangle whose fragments copy the picture's texels where the scissor lets
// them: the canvas shows each texel exactly, so a test can check every pixel.
constexpr const char* VertexSource = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// GL counts rows from the bottom and the picture from the top, hence the flip. On a canvas 600
// high with topLeft.y 16, the fragment at y 583 gives 600 - 1 - 583 - 16 = 0, the picture's first
// row. Outside the picture texelFetch has no defined result, so the scissor must match the
// picture's rectangle exactly.
constexpr const char* FragmentSource = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D picture;
uniform ivec2 topLeft;      // the picture's top-left pixel, counted from the canvas's top
uniform int canvasHeight;
out vec4 colour;
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 texel = ivec2(pixel.x - topLeft.x, canvasHeight - 1 - pixel.y - topLeft.y);
    colour = vec4(texelFetch(picture, texel, 0).rgb, 1.0);
}
)";

// FNV-1a over the red, green and blue bytes, top row first: what the tests compute from the
// canvas's pixels.
uint32_t pictureHash(const Image& rgba) {
    uint32_t hash = 2166136261u;
    const unsigned char* p = rgba.pixels.data();
    // Steps over four bytes a texel but hashes three, so alpha has no effect on the result. The
    // product is meant to wrap at 32 bits.
    for (size_t i = 0; i < size_t(rgba.width) * rgba.height; ++i)
        for (int c = 0; c < 3; ++c) hash = (hash ^ p[4 * i + size_t(c)]) * 16777619u;
    return hash;
}

// The image as RGBA bytes (luminance and RGB widened, alpha opaque).
bool toRgba(const Image& in, Image& out) {
    // The loop below reads plain bytes at a fixed stride, which block-compressed data does not
    // have. Two-component images are refused as well.
    if (in.compression() != CompressionNone || (in.components != 1 && in.components != 3 && in.components != 4))
        return false;
    if (!out.pixels.allocate(size_t(in.width) * in.height * 4)) return false;
    out.describeSingleLevel(in.width, in.height, 4);
    const unsigned char* from = in.pixels.data();
    unsigned char* to = out.pixels.data();
    for (size_t i = 0; i < size_t(in.width) * in.height; ++i) {
        const unsigned char* texel = from + i * size_t(in.components);
        to[4 * i + 0] = texel[0];
        // A one-component texel has no second or third byte to read, so its single value is
        // repeated: 90 becomes 90, 90, 90, 255.
        to[4 * i + 1] = in.components == 1 ? texel[0] : texel[1];
        to[4 * i + 2] = in.components == 1 ? texel[0] : texel[2];
        to[4 * i + 3] = in.components == 4 ? texel[3] : 255;
    }
    return true;
}

// Returns the shader even when it did not compile. Linking then fails, and that is how
// buildProgram's caller learns of it.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "smoke: shader: %s\n", log);
    }
    return shader;
}

double secondsNow() { return double(platform::performanceCounter()) / double(platform::performanceFrequency()); }

}  // namespace

bool SmokeProgram::openWindow() {
    platform::WindowConfig config;
    config.title = "ppl";
    config.highDpi = true;
    std::string error;
    window_ = platform::GlWindow::create(config, error);
    if (!window_) {
        std::fprintf(stderr, "smoke: cannot create the window: %s\n", error.c_str());
        return false;
    }
    display_.attach(window_.get());
    std::printf("smoke: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    // What the extension registry will read there: WebGL's names, with a GL_ before them.
    std::printf("smoke: extensions: %s\n", reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    return true;
}

void SmokeProgram::turn() {
    if (step_ >= 0)
        loadStep();  // a turn that loads draws nothing: the page shows its status line
    else if (step_ == Ready)
        draw();
}

// One file a turn, so that the page shows each step while the next is under way.
void SmokeProgram::loadStep() {
    // Taken before the switch, so the time printed for the level covers reading the file as well
    // as building the tree.
    const double start = secondsNow();
    // The counter moves on before the step runs, so a case can simply return. The last case
    // overwrites it with Ready or Failed.
    switch (step_++) {
        case 0: {
            platform::page::setStatus("Reading the settings");
            return;
        }
        case 1: {
            TextTokenizer settings;
            settings.load("demo.ini", 64 * 1024);
            char width[TextTokenizer::TokenBufferSize] = "?", height[TextTokenizer::TokenBufferSize] = "?";
            settings.findValue(width, "Width");
            settings.findValue(height, "Height");
            std::printf("smoke: demo.ini: %zu bytes, Width %s, Height %s\n", settings.size(), width, height);
            // The status names the work of the next turn, not of this one.
            platform::page::setStatus("Loading the textures");
            return;
        }
        case 2: {
            for (const char* file : PictureFiles) loadPicture(file);
            platform::page::setStatus("Reading the level and building its tree");
            return;
        }
        case 3: {
            MaterialTable materials;
            addDemoMaterials(materials);
            TextTokenizer text;
            std::vector<Polygon> polygons;
            const FileReadResult read = readLevel(text, "testbana2.t3d", polygons, materials);
            // Counted now, because the polygons are moved into the tree before the line is
            // printed.
            const size_t count = polygons.size();
            BspTree tree;
            tree.build(std::move(polygons));
            std::printf("smoke: level: %s, %zu polygons, %d nodes in %.0f ms\n", describeFileRead(read), count,
                        tree.nodeCount(), 1000 * (secondsNow() - start));
            platform::page::setStatus("Starting the music");
            return;
        }
        case 4: {
            const bool open = music_.init(44100);
            const MusicPlayer::Handle module = music_.loadMusic("Raza.mod", true);
            // A missing module stops the chain before play or start is called.
            const bool playing = module && music_.play(module) && music_.start();
            std::printf("smoke: music: output %s, module %s, %s\n", open ? "open" : "missing",
                        module ? "loaded" : "missing", playing ? "playing" : "silent");
            // Only the GL program decides whether drawing begins; missing music or pictures do not
            // hold it back.
            step_ = buildProgram() ? Ready : Failed;
            return;
        }
        default:
            return;
    }
}

void SmokeProgram::loadPicture(const char* file) {
    Image decoded;
    Picture picture;
    picture.name = std::strrchr(file, '/') + 1;
    const int result = loadImage(file, decoded);
    if (result != ImageOk || !toRgba(decoded, picture.image)) {
        std::printf("smoke: %s: %s\n", picture.name.c_str(), imageResultText(result));
        // A picture that fails is left out of the list, so the ones after it move up and leave no
        // gap.
        return;
    }
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    // The default minifying filter expects mipmaps, and with the single level uploaded here the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The first row in memory becomes texel row 0, which is the top row the fragment shader counts
    // from.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(picture.image.width), GLsizei(picture.image.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, picture.image.pixels.data());
    std::printf("smoke: picture %s %ux%u hash %08x\n", picture.name.c_str(), picture.image.width,
                picture.image.height, pictureHash(picture.image));
    pictures_.push_back(std::move(picture));
}

bool SmokeProgram::buildProgram() {
    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, VertexSource));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, FragmentSource));
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) std::fprintf(stderr, "smoke: the program does not link\n");
    return ok != 0;
}

void SmokeProgram::draw() {
    const int width = window_->drawableWidth(), height = window_->drawableHeight();
    glViewport(0, 0, width, height);
    // drawPicture leaves the scissor test on, and glClear obeys it; without this line a later
    // frame would clear only the last picture's rectangle.
    glDisable(GL_SCISSOR_TEST);
    const float* background = Backgrounds[otherBackground_ ? 1 : 0];
    glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    int left = Margin + offsetX_;
    for (const Picture& picture : pictures_) {
        drawPicture(picture, left, Margin + offsetY_, height);
        left += int(picture.image.width) + Margin;
    }
    window_->swapBuffers();
    // The layout is printed for the first frame alone, using the same sums as the drawing loop
    // above, so the two must be changed together.
    if (frames_++ == 0) {
        left = Margin + offsetX_;
        for (const Picture& picture : pictures_) {
            std::printf("smoke: drew %s at %d,%d in %dx%d\n", picture.name.c_str(), left, Margin + offsetY_, width,
                        height);
            left += int(picture.image.width) + Margin;
        }
    }
}

void SmokeProgram::drawPicture(const Picture& picture, int left, int top, int canvasHeight) {
    glEnable(GL_SCISSOR_TEST);
    // The scissor box starts from its lower-left corner. With a canvas 600 high, top 16 and a
    // picture 256 high, y is 328 and the box covers rows 328 to 583.
    glScissor(left, canvasHeight - top - int(picture.image.height), GLsizei(picture.image.width),
              GLsizei(picture.image.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    glUniform2i(glGetUniformLocation(program_, "topLeft"), left, top);
    glUniform1i(glGetUniformLocation(program_, "canvasHeight"), canvasHeight);
    // No vertex buffer is needed: the vertex shader turns the indices 0, 1 and 2 into (-1,-1),
    // (3,-1) and (-1,3), a triangle that covers the whole canvas.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SmokeProgram::OnKeyDown(unsigned key, unsigned, unsigned flags) {
    std::printf("smoke: key %u down%s\n", key, flags & platform::KeyFlagRepeat ? " (repeat)" : "");
    switch (key) {
        case vk::Left: offsetX_ -= Step; break;
        case vk::Right: offsetX_ += Step; break;
        case vk::Up: offsetY_ -= Step; break;
        case vk::Down: offsetY_ += Step; break;
        case vk::Space: otherBackground_ = !otherBackground_; break;
        case 'T': std::printf("smoke: clock %.3f\n", secondsNow()); break;
        case vk::Escape:
            // Escape works in two stages: the first press only gives the cursor back, and a press
            // without mouse look asks to close.
            if (mouseLook_) {
                cursor_.show(true);
                mouseLook_ = false;
                std::printf("smoke: mouse look off\n");
            } else {
                platform::MessageLoop::postClose();
            }
            break;
        default: break;
    }
}

void SmokeProgram::OnSysKeyDown(unsigned key, unsigned, unsigned flags) {
    std::printf("smoke: system key %u down%s\n", key, flags & platform::KeyFlagAltDown ? " with Alt" : "");
    if (key != vk::Return || !(flags & platform::KeyFlagAltDown)) return;
    fullscreen_ = !fullscreen_;
    if (!fullscreen_)
        display_.restoreDesktop();
    else if (const std::optional<platform::DisplayMode> mode = platform::desktopDisplayMode())
        display_.change(*mode);
    std::printf("smoke: full screen %s\n", fullscreen_ ? "on" : "off");
}

void SmokeProgram::OnLButtonUp(unsigned, platform::Point) {
    // A click during mouse look is ignored, so each hiding of the cursor is matched by one showing
    // in OnKeyDown.
    if (mouseLook_) return;
    mouseLook_ = true;
    cursor_.show(false);
    std::printf("smoke: mouse look on\n");
}

void SmokeProgram::OnKillFocus() {
    std::printf("smoke: focus lost\n");
    // In a window there is no display change to undo. Mouse look is left as it was.
    if (!fullscreen_) return;
    display_.restoreDesktop();
    fullscreen_ = false;
    std::printf("smoke: full screen off\n");
}

void SmokeProgram::OnClose() {
    // The switcher was given a plain pointer to the window, so it is detached before window_
    // destroys it.
    display_.attach(nullptr);
    music_.free();
    pictures_.clear();
    window_.reset();
    loop_.quit(0);
}
