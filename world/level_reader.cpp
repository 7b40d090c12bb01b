#include "world/level_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ascii_case.h"

namespace {

enum class Context { Other, Map, Polygon, Actor };

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// File space is Z up, world space Y up: (x, y, z) becomes (x, z, -y).
Vec3 toWorld(const Vec3& v) { return {v.x, v.z, -v.y}; }

// Leading decimal digits as a 32-bit flag word, wrapping like an unsigned value; a token without
// digits reads as 0 (so a hexadecimal "0x..." reads as 0: the number token ends at the x).
int parseFlagWord(const char* token) {
    uint32_t value = 0;
    for (const char* c = token; *c >= '0' && *c <= '9'; ++c) value = value * 10u + uint32_t(*c - '0');
    return int(value);
}

class LevelParser {
public:
    LevelParser(TextTokenizer& tokenizer, std::vector<Polygon>& out, const MaterialTable& materials,
                LevelReadReport& report)
        : tokenizer_(tokenizer), out_(out), materials_(materials), report_(report) {
        report_.materialUse.assign(materials.size(), 0);
        materialRow_ = materials.empty() ? -1 : 0;
        if (materialRow_ >= 0) material_ = materials.row(size_t(materialRow_)).values;
    }

    void run() {
        tokenizer_.rewind();
        char token[TextTokenizer::TokenBufferSize];
        while (next(token)) {
            if (equalsIgnoringAsciiCase(token, "Begin"))
                beginBlock();
            else if (equalsIgnoringAsciiCase(token, "End"))
                endBlock();
            else if (context_ == Context::Polygon && accept_)
                polygonKey(token);
            else if (context_ == Context::Actor)
                actorKey(token);
        }
        // The text ended inside blocks: each one ends as if its End had been written.
        while (!stack_.empty()) closeBlock();
    }

private:
    // Like nextToken, but the buffer reads as empty once the text has ended.
    bool next(char* token) {
        if (tokenizer_.nextToken(token)) return true;
        token[0] = 0;
        return false;
    }
    void skip() { tokenizer_.nextToken(nullptr); }

    // A sign token (+ gives +1, anything else -1), then an unsigned number; commas between.
    Vec3 readSignedVector() {
        char token[TextTokenizer::TokenBufferSize];
        float c[3];
        for (int i = 0; i < 3; ++i) {
            next(token);
            const double factor = std::strcmp(token, "+") == 0 ? 1.0 : -1.0;
            next(token);
            c[i] = float(std::atof(token) * factor);
            if (i < 2) skip();
        }
        return {c[0], c[1], c[2]};
    }

    // A number, or - followed by a number.
    float readPlainNumber() {
        char token[TextTokenizer::TokenBufferSize];
        next(token);
        if (std::strcmp(token, "-") == 0) {
            next(token);
            return float(-std::atof(token));
        }
        return float(std::atof(token));
    }

    void beginBlock() {
        char type[TextTokenizer::TokenBufferSize];
        next(type);
        stack_.push_back(context_);
        if (equalsIgnoringAsciiCase(type, "Map")) {
            context_ = Context::Map;
        } else if (equalsIgnoringAsciiCase(type, "Polygon")) {
            context_ = Context::Polygon;
            if (accept_) {
                // Texture vectors, origin and material values carry over from the previous polygon.
                collected_.clear();
                levelFlags_ = 0;
                panU_ = panV_ = 0;
                material_.flags = 0;
                pending_ = true;
            } else {
                ++report_.skippedGroupActor;
            }
        } else if (equalsIgnoringAsciiCase(type, "Actor")) {
            context_ = Context::Actor;
            actorOffset_ = Vec3();
            accept_ = true;
        } else {
            context_ = Context::Other;
        }
    }

    void endBlock() {
        skip();  // the block type
        if (!stack_.empty()) closeBlock();
    }

    void closeBlock() {
        if (context_ == Context::Polygon && accept_ && pending_) {
            pending_ = false;
            if (levelFlags_ & 0x01)
                ++report_.skippedInvisible;
            else
                finishPolygon();
        }
        context_ = stack_.back();
        stack_.pop_back();
    }

    void polygonKey(const char* key) {
        char token[TextTokenizer::TokenBufferSize];
        if (equalsIgnoringAsciiCase(key, "Flags")) {
            skip();
            next(token);
            levelFlags_ = parseFlagWord(token);
            return;
        }
        if (levelFlags_ & 0x01) return;  // invisible: nothing more of it matters
        if (equalsIgnoringAsciiCase(key, "Vertex")) {
            collected_.push_back(toWorld(readSignedVector() + actorOffset_));
        } else if (equalsIgnoringAsciiCase(key, "Normal")) {
            readSignedVector();  // the plane comes from the vertices
        } else if (equalsIgnoringAsciiCase(key, "Texture")) {
            skip();
            next(token);
            materialRow_ = materials_.find(token, &materialMatched_);
            if (materialRow_ >= 0) material_ = materials_.row(size_t(materialRow_)).values;
            materialName_ = token;
            textured_ = true;
        } else if (equalsIgnoringAsciiCase(key, "TextureU")) {
            textureU_ = readSignedVector();
        } else if (equalsIgnoringAsciiCase(key, "TextureV")) {
            textureV_ = readSignedVector();
        } else if (equalsIgnoringAsciiCase(key, "Origin")) {
            origin_ = readSignedVector();
        } else if (equalsIgnoringAsciiCase(key, "Pan")) {
            skip();
            skip();
            panU_ = readPlainNumber();
            skip();
            skip();
            panV_ = readPlainNumber();
        }
    }

    void actorKey(const char* key) {
        if (equalsIgnoringAsciiCase(key, "Group"))
            accept_ = false;
        else if (equalsIgnoringAsciiCase(key, "Location"))
            readLocation();
    }

    // = ( X = n , Y = n , Z = n ): any subset in any order; other names are skipped with their value.
    void readLocation() {
        char token[TextTokenizer::TokenBufferSize];
        skip();
        skip();
        do {
            char name[TextTokenizer::TokenBufferSize];
            next(name);
            skip();
            const float value = readPlainNumber();
            if (equalsIgnoringAsciiCase(name, "X"))
                actorOffset_.x = value;
            else if (equalsIgnoringAsciiCase(name, "Y"))
                actorOffset_.y = value;
            else if (equalsIgnoringAsciiCase(name, "Z"))
                actorOffset_.z = value;
            next(token);
        } while (std::strcmp(token, ",") == 0);
    }

    // Offsets the origin by the pan along one texture axis; a zero axis has no pan.
    static Vec3 panned(const Vec3& origin, const Vec3& axis, float pan) {
        const double axisSquared = dotWide(axis, axis);
        if (!(axisSquared > 0)) return origin;
        return origin - axis * float(pan / axisSquared);
    }

    // Texture axis per texel: divided by the material's texel size; a size of 0 leaves it at 0.
    static Vec3 perTexel(const Vec3& axis, int texels) {
        if (texels == 0) return Vec3();
        return axis / float(unsigned(texels));
    }

    void finishPolygon() {
        const size_t n = collected_.size();
        if (n < 3) {
            ++report_.skippedTooFewVertices;
            return;
        }
        Polygon polygon{int(n)};
        // Reversed: with the axis swap this keeps the normal on the visible side.
        for (size_t i = 0; i < n; ++i) polygon.vertices[i] = collected_[n - 1 - i];
        polygon.flags = ((levelFlags_ & 0x100) ? PolyTwoSided : 0) | ((levelFlags_ & 0x400000) ? PolyUnlit : 0) |
                        ((levelFlags_ & 0x04) ? PolyTranslucent : 0) | material_.flags;
        const Vec3 origin = panned(panned(origin_, textureU_, panU_), textureV_, panV_);
        polygon.setTextureFrame(toWorld(origin), perTexel(toWorld(textureU_), material_.width),
                                perTexel(toWorld(textureV_), material_.height));
        polygon.material = materialRow_;
        polygon.computePlane();
        bool finite = polygon.hasUsablePlane();
        for (const Vec3& v : polygon.vertices) finite = finite && isFinite(v);
        if (!finite) {
            ++report_.skippedDegeneratePlane;
            return;
        }
        out_.push_back(std::move(polygon));
        countMaterialUse();
    }

    void countMaterialUse() {
        ++report_.polygonsRead;
        if (materialRow_ >= 0) ++report_.materialUse[size_t(materialRow_)];
        if (!textured_) {
            ++report_.withoutTexture;
            return;
        }
        if (materialMatched_) return;
        for (LevelReadReport::Fallback& f : report_.fallbackNames)
            if (f.name == materialName_) {
                ++f.polygons;
                return;
            }
        report_.fallbackNames.push_back({materialName_, 1});
    }

    TextTokenizer& tokenizer_;
    std::vector<Polygon>& out_;
    const MaterialTable& materials_;
    LevelReadReport& report_;

    Context context_ = Context::Other;
    std::vector<Context> stack_;
    Vec3 actorOffset_;
    bool accept_ = true;

    // The polygon being collected.
    bool pending_ = false;  // begun and not yet finished
    std::vector<Vec3> collected_;
    int levelFlags_ = 0;
    float panU_ = 0, panV_ = 0;
    Vec3 textureU_, textureV_, origin_;
    MaterialValues material_;
    int materialRow_ = -1;
    bool materialMatched_ = false;
    bool textured_ = false;
    std::string materialName_;
};

}  // namespace

FileReadResult readLevel(TextTokenizer& tokenizer, const char* path, std::vector<Polygon>& polygons,
                         const MaterialTable& materials, LevelReadReport* report) {
    const FileReadResult result = tokenizer.load(path, MaxLevelFileBytes);
    if (result != FileReadResult::Ok) return result;
    return parseLevel(tokenizer, polygons, materials, report) ? result : FileReadResult::OutOfMemory;
}

bool parseLevel(TextTokenizer& tokenizer, std::vector<Polygon>& polygons, const MaterialTable& materials,
                LevelReadReport* report) {
    LevelReadReport ignored;
    LevelReadReport& told = report ? *report : ignored;
    try {
        LevelParser(tokenizer, polygons, materials, told).run();
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<Polygon>().swap(polygons);
        told = LevelReadReport();
        return false;
    }
}
