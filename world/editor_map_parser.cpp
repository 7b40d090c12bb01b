/*
 * Reads an editor's map text into actors, brush polygons and light components, skipping what it
 * does not know instead of failing. Parser cuts the text into lines; Begin and End lines drive a
 * stack of open blocks, and other lines go to the reader for the innermost block. The actor and
 * the polygon being filled are held apart and moved into the result when their block closes. The
 * small readers above Parser work on views into the text, so it must stay alive during the parse,
 * while the names that are kept are copied into strings. isEditorMap is a separate,
 * earlier-stopping scan with the same helpers.
 */
#include "world/editor_map_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/ascii_case.h"

namespace {

// Line ends are not blanks here: the callers have already cut the text at them.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same text, empty when there is nothing but blanks.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first word of a line: up to a blank or an equals sign.
std::string_view firstWord(std::string_view line) {
    // CsgOper=CSG_Add gives CsgOper, and a Vertex line gives Vertex. A line that starts with an
    // equals sign has an empty first word.
    size_t end = 0;
    while (end < line.size() && !isBlank(line[end]) && line[end] != '=') ++end;
    return line.substr(0, end);
}

// What follows the first word: blanks, then the rest (for `Key=Value`, the part after '=').
std::string_view afterWord(std::string_view line, std::string_view word) {
    // The word must be the start of the line, as firstWord returns it, because it is cut off by
    // length. One equals sign is removed, so Location=(X=1) leaves (X=1).
    std::string_view rest = trimmed(line.substr(word.size()));
    if (!rest.empty() && rest.front() == '=') rest = trimmed(rest.substr(1));
    return rest;
}

// The length of the unsigned decimal at pos: digits with an optional point and exponent
// (no "inf", "nan" or hexadecimal), 0 when there is none.
size_t decimalLength(std::string_view s, size_t pos) {
    // Returns the position after the run of digits, or at itself when there is none; that lets
    // each part below be optional.
    const auto digitsFrom = [&](size_t at) {
        size_t end = at;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
        return end;
    };
    size_t end = digitsFrom(pos);
    bool digits = end > pos;
    if (end < s.size() && s[end] == '.') {
        const size_t fraction = digitsFrom(end + 1);
        // A digit on either side of the point is enough: 5. and .5 are numbers, a lone point is
        // not.
        digits = digits || fraction > end + 1;
        end = fraction;
    }
    if (!digits) return 0;
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) ++exponent;
        const size_t exponentEnd = digitsFrom(exponent);
        // The exponent counts only if digits follow. In 12e the length stays 2, so the number is
        // 12 and the e is left in the text.
        if (exponentEnd > exponent) end = exponentEnd;
    }
    return end - pos;
}

// A decimal number with an optional sign of either kind (the editors write +00128.000000) and
// an optional exponent; pos moves past it. Nothing when there is none or it is not finite.
std::optional<double> readNumber(std::string_view s, size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    // An early editor padded negative zeros as +000-0.000000: the sign after the zeros counts.
    size_t zeros = pos;
    while (zeros < s.size() && s[zeros] == '0') ++zeros;
    // For +000-0.000000 the plus is read, the three zeros are passed over, and the minus becomes
    // the sign, with pos on the 0 after it. In +00128.0 a digit follows the zeros instead, so pos
    // stays and they are read as part of the number.
    if (zeros > pos && zeros + 1 < s.size() && (s[zeros] == '-' || s[zeros] == '+')) {
        negative = s[zeros] == '-';
        pos = zeros + 1;
    }
    const size_t length = decimalLength(s, pos);
    // Longer than any number the editors write, and than a double can tell apart.
    if (length == 0 || length > 64) return std::nullopt;
    // strtod needs a terminating zero, which a view into the text does not have; 64 characters and
    // that zero fill the buffer.
    char text[65];
    s.copy(text, length, pos);
    text[length] = 0;
    const double value = std::strtod(text, nullptr);
    pos += length;
    // A number too large for a double, such as 1e999, comes out of strtod as infinity and is
    // refused here.
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

// Text after the number is ignored, so 12abc is 12.
std::optional<double> numberOf(std::string_view s) {
    size_t pos = 0;
    return readNumber(s, pos);
}

// Three numbers separated by commas: x, y, z.
std::optional<Vec3d> tripleOf(std::string_view s) {
    // All three or nothing: 1,2 gives no triple. What follows the third number is not looked at.
    size_t pos = 0;
    double c[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            while (pos < s.size() && isBlank(s[pos])) ++pos;
            if (pos >= s.size() || s[pos] != ',') return std::nullopt;
            ++pos;
        }
        const std::optional<double> v = readNumber(s, pos);
        if (!v) return std::nullopt;
        c[i] = *v;
    }
    return Vec3d(c[0], c[1], c[2]);
}

// A flags word as the 32 bits it stands for; the editors write some with a minus sign.
uint32_t flagsOf(std::string_view s) {
    s = trimmed(s);
    int64_t value = 0;
    // Read as 64 bits so that both forms fit: large unsigned values above 2147483647 and negative
    // ones.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end == s.data()) return 0;
    // Keeps the low 32 bits, so -2147483648 becomes 0x80000000.
    return uint32_t(uint64_t(value));
}

// The value of the field `name` at the top level of a struct text such as
// (Scale=(X=1,Y=2),SheerAxis=SHEER_ZX); nested parentheses and quotes are skipped whole.
std::optional<std::string_view> fieldOf(std::string_view structText, std::string_view name) {
    // Returns the first field of that name, as a view with its blanks trimmed; a value that is
    // itself a struct comes back with its parentheses and can be passed in again. Nothing is found
    // in text that does not start with a parenthesis.
    const std::string_view s = trimmed(structText);
    if (s.empty() || s.front() != '(') return std::nullopt;
    size_t start = 1;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        // Commas and parentheses inside quotes are part of the value and must not end a field.
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"') quoted = true;
        if (c == '(') ++depth;
        // The depth is lowered at a closing parenthesis alone. At depth 0 that is the end of the
        // struct; at 1 it is the end of a nested one, and the scan goes on at depth 0.
        const bool closes = c == ')' && depth-- == 0;
        // A field is looked at when its end is reached, so in (X=1,Y=2 without the last
        // parenthesis X is found and Y is not.
        if (closes || (c == ',' && depth == 0)) {
            const std::string_view field = trimmed(s.substr(start, i - start));
            const size_t eq = field.find('=');
            // Split at the first equals sign: in Scale=(X=1,Y=2) the name is Scale and the rest is
            // the value. Asking the outer struct for Y finds nothing.
            if (eq != std::string_view::npos && equalsIgnoringAsciiCase(trimmed(field.substr(0, eq)), name))
                return trimmed(field.substr(eq + 1));
            if (closes) break;
            start = i + 1;
        }
    }
    return std::nullopt;
}

// A field that is missing and one that is not a number look the same to the caller, which then
// keeps its default.
std::optional<double> numberField(std::string_view structText, std::string_view name) {
    const std::optional<std::string_view> field = fieldOf(structText, name);
    return field ? numberOf(*field) : std::nullopt;
}

// Only the components written change: Location=(Z=880) leaves X and Y as they were.
void readVectorStruct(std::string_view text, Vec3d& v) {
    if (const auto x = numberField(text, "X")) v.x = *x;
    if (const auto y = numberField(text, "Y")) v.y = *y;
    if (const auto z = numberField(text, "Z")) v.z = *z;
}

// The position in names is the value returned, so their order must not change. An unknown name
// gives 0, the same as SHEER_None.
int sheerAxisOf(std::string_view name) {
    static constexpr std::string_view names[] = {"SHEER_None", "SHEER_XY", "SHEER_XZ", "SHEER_YX",
                                                 "SHEER_YZ",   "SHEER_ZX", "SHEER_ZY"};
    for (int i = 0; i < 7; ++i)
        if (equalsIgnoringAsciiCase(trimmed(name), names[i])) return i;
    return 0;
}

// Fields that are not written leave the scale as it was, so a struct with just a SheerAxis keeps
// the scale factors and the rate.
void readScale(std::string_view text, BrushScale& scale) {
    if (const auto s = fieldOf(text, "Scale")) readVectorStruct(*s, scale.scale);
    if (const auto rate = numberField(text, "SheerRate")) scale.sheerRate = *rate;
    if (const auto axis = fieldOf(text, "SheerAxis")) scale.sheerAxis = sheerAxisOf(*axis);
}

// Nothing for any other word, so that unset stays distinct from false.
std::optional<bool> boolOf(std::string_view s) {
    s = trimmed(s);
    if (equalsIgnoringAsciiCase(s, "True") || s == "1") return true;
    if (equalsIgnoringAsciiCase(s, "False") || s == "0") return false;
    return std::nullopt;
}

// The value of `Key=Value` among the blank-separated attributes of a Begin line.
std::string_view attribute(std::string_view attributes, std::string_view key) {
    // Items are split at blanks without regard to quotes, so a value ends at its first blank. The
    // first item with the key wins; an absent key and an empty value both give an empty view.
    size_t pos = 0;
    while (pos < attributes.size()) {
        while (pos < attributes.size() && isBlank(attributes[pos])) ++pos;
        size_t end = pos;
        while (end < attributes.size() && !isBlank(attributes[end])) ++end;
        const std::string_view item = attributes.substr(pos, end - pos);
        const size_t eq = item.find('=');
        if (eq != std::string_view::npos && equalsIgnoringAsciiCase(item.substr(0, eq), key)) return item.substr(eq + 1);
        pos = end;
    }
    return {};
}

// Other covers each block that is not read. It still goes on the stack, so that its End finds it
// and the lines inside it are not taken for the actor's.
enum class Block { Map, Level, Actor, Polygon, LightComponent, Other };

// Good for one run, which moves the result out. At most one actor and one polygon are open at a
// time.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParsedMap run() {
        const size_t n = text_.size();
        size_t pos = 0;
        int number = 0;
        while (pos < n) {
            size_t end = pos;
            while (end < n && text_[end] != '\n' && text_[end] != '\r') ++end;
            // Blank lines are numbered too, so an actor's line is its place in the text, counted
            // from 1.
            line(trimmed(text_.substr(pos, end - pos)), ++number);
            // CR LF ends one line, as a lone CR or LF does.
            pos = end + (end + 1 < n && text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
        }
        while (!stack_.empty()) close();
        // The blocks left open were closed just before, so a text that breaks off inside an actor
        // still yields that actor and its unfinished polygon.
        return std::move(map_);
    }

private:
    // The type is kept as written, a view into the text, because an End line is matched by name
    // even for blocks of kind Other.
    struct Open {
        Block block;
        std::string_view type;
    };

    void line(std::string_view text, int number) {
        if (text.empty()) return;
        const std::string_view word = firstWord(text);
        if (equalsIgnoringAsciiCase(word, "Begin")) {
            const std::string_view rest = trimmed(text.substr(word.size()));
            const std::string_view type = firstWord(rest);
            begin(type, trimmed(rest.substr(type.size())), number);
        } else if (equalsIgnoringAsciiCase(word, "End")) {
            end(firstWord(trimmed(text.substr(word.size()))));
        } else if (!stack_.empty()) {
            // Only the innermost block gets the line: a Location inside some unread object of an
            // actor does not move the actor.
            const Block inner = stack_.back().block;
            if (inner == Block::Polygon && polygon_) polygonLine(word, afterWord(text, word), text);
            if (inner == Block::LightComponent) componentLine(word, afterWord(text, word));
            if (inner == Block::Actor) actorLine(word, afterWord(text, word));
        }
    }

    void begin(std::string_view type, std::string_view attributes, int number) {
        Block block = Block::Other;
        if (equalsIgnoringAsciiCase(type, "Map")) {
            block = Block::Map;
        } else if (equalsIgnoringAsciiCase(type, "Level")) {
            block = Block::Level;
            // One Begin Level line anywhere in the text is enough to set the dialect for the whole
            // map.
            map_.dialect = MapDialect::BeginLevel;
        } else if (equalsIgnoringAsciiCase(type, "Actor") && !actor_) {
            // An actor begun inside another falls through to Other, so its lines do not overwrite
            // the outer actor's.
            block = Block::Actor;
            actor_.emplace();
            // The package in front is dropped: Class=Engine.Light is stored as Light.
            actor_->className = std::string(lastDottedPart(attribute(attributes, "Class")));
            actor_->line = number;
        } else if (equalsIgnoringAsciiCase(type, "Polygon") && !polygon_) {
            block = Block::Polygon;
            polygon_.emplace();
            const std::string_view texture = attribute(attributes, "Texture");
            // Kept as written, with any package name; a Texture line inside the block replaces it
            // later.
            polygon_->texture = std::string(texture);
            polygon_->flags = flagsOf(attribute(attributes, "Flags"));
        } else if (equalsIgnoringAsciiCase(type, "Object") && actor_ &&
                   endsWithIgnoringCase(lastDottedPart(attribute(attributes, "Class")), "LightComponent")) {
            // Appended when the block opens, so componentLine can fill in the last element.
            block = Block::LightComponent;
            actor_->lightComponents.push_back({std::string(lastDottedPart(attribute(attributes, "Class"))), {}, {}, {}, {}});
        }
        // Pushed for unknown types as well; otherwise their End could close an outer block of the
        // same type.
        stack_.push_back({block, type});
    }

    // Closes the innermost open block of this type and those inside it; an End that matches
    // no open block is left alone.
    void end(std::string_view type) {
        // Searches from the inside out. With Map, Actor, Brush and Polygon open, End Actor closes
        // the polygon, the brush and then the actor, so a missing End inside does no harm to the
        // next actor.
        for (size_t i = stack_.size(); i-- > 0;)
            if (equalsIgnoringAsciiCase(stack_[i].type, type)) {
                while (stack_.size() > i) close();
                return;
            }
    }

    // Needs an open block; both callers check the stack first. Inner blocks close before outer
    // ones, which is what gets a polygon into its actor before the actor is moved away.
    void close() {
        const Block block = stack_.back().block;
        stack_.pop_back();
        if (block == Block::Polygon && polygon_) {
            if (actor_)
                actor_->polygons.push_back(std::move(*polygon_));
            else
                ++map_.polygonsOutsideActors;
            // Moving out of an optional leaves it engaged. Without the reset, begin would take the
            // next polygon for one nested in this one and skip it.
            polygon_.reset();
        } else if (block == Block::Actor && actor_) {
            map_.actors.push_back(std::move(*actor_));
            // Reset for the same reason: the next Begin Actor is accepted only when no actor is
            // held.
            actor_.reset();
        }
    }

    void polygonLine(std::string_view key, std::string_view value, std::string_view text) {
        BrushPolygonSource& p = *polygon_;
        // A texture value that cannot be read leaves that value at zero; a corner, the polygon.
        auto vector = [&](Vec3d& into) {
            if (const std::optional<Vec3d> v = tripleOf(value)) into = *v;
        };
        if (equalsIgnoringAsciiCase(key, "Vertex")) {
            const std::optional<Vec3d> v = tripleOf(value);
            // The mark makes the whole polygon unusable, since a polygon short of a corner would
            // have another shape. A zero corner still takes the place, so the corners are counted
            // as written.
            if (!v) p.notFinite = true;
            // Corners past the limit are not stored, which bounds the memory one polygon can take;
            // the flag tells that the list is cut short.
            if (p.vertices.size() < MaxPolygonCorners)
                p.vertices.push_back(v.value_or(Vec3d()));
            else
                p.tooManyCorners = true;
        } else if (equalsIgnoringAsciiCase(key, "Origin")) {
            vector(p.origin);
        } else if (equalsIgnoringAsciiCase(key, "TextureU")) {
            vector(p.textureU);
        } else if (equalsIgnoringAsciiCase(key, "TextureV")) {
            vector(p.textureV);
        } else if (equalsIgnoringAsciiCase(key, "Pan")) {
            // Pan holds its two values as attributes, found by key: Pan U=16 V=-8 gives 16 and -8,
            // in either order, and one left out keeps its value.
            const std::string_view rest = trimmed(text.substr(key.size()));
            if (const auto u = numberOf(attribute(rest, "U"))) p.panU = *u;
            if (const auto v = numberOf(attribute(rest, "V"))) p.panV = *v;
        } else if (equalsIgnoringAsciiCase(key, "Texture")) {
            p.texture = std::string(value);
        } else if (equalsIgnoringAsciiCase(key, "Flags")) {
            // Replaces the flags of the Begin line rather than adding to them.
            p.flags = flagsOf(value);
        }
    }

    void componentLine(std::string_view key, std::string_view value) {
        // There is one: begin appends it before a LightComponent block is opened.
        MapLightComponent& c = actor_->lightComponents.back();
        if (equalsIgnoringAsciiCase(key, "Radius")) {
            // Here and below, a value that cannot be read empties the field, as if the line had
            // not been written.
            c.radius = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "Brightness")) {
            c.brightness = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "bEnabled")) {
            c.enabled = boolOf(value);
        } else if (equalsIgnoringAsciiCase(key, "LightColor")) {
            // A channel left out counts as full: (R=10) gives 10, 255, 255.
            Vec3d colour(255, 255, 255);
            if (const auto r = numberField(value, "R")) colour.x = *r;
            if (const auto g = numberField(value, "G")) colour.y = *g;
            if (const auto b = numberField(value, "B")) colour.z = *b;
            c.colour = colour;
        }
    }

    void actorLine(std::string_view key, std::string_view value) {
        // Keys that match none of those below are ignored. A key written twice takes effect twice,
        // so the later line wins for the components it names.
        MapActor& a = *actor_;
        if (equalsIgnoringAsciiCase(key, "Location")) {
            readVectorStruct(value, a.location);
        } else if (equalsIgnoringAsciiCase(key, "PrePivot")) {
            readVectorStruct(value, a.prePivot);
        } else if (equalsIgnoringAsciiCase(key, "Rotation")) {
            // Each angle is read alone and in the editor's own units; one left out keeps its
            // value.
            if (const auto p = numberField(value, "Pitch")) a.pitch = *p;
            if (const auto y = numberField(value, "Yaw")) a.yaw = *y;
            if (const auto r = numberField(value, "Roll")) a.roll = *r;
        } else if (equalsIgnoringAsciiCase(key, "MainScale")) {
            readScale(value, a.mainScale);
        } else if (equalsIgnoringAsciiCase(key, "PostScale")) {
            readScale(value, a.postScale);
        } else if (equalsIgnoringAsciiCase(key, "CsgOper")) {
            static constexpr std::pair<std::string_view, CsgOperation> ops[] = {
                {"CSG_Active", CsgOperation::Active},       {"CSG_Add", CsgOperation::Add},
                {"CSG_Subtract", CsgOperation::Subtract},   {"CSG_Intersect", CsgOperation::Intersect},
                {"CSG_Deintersect", CsgOperation::Deintersect}};
            // An unknown name leaves the operation unset, which is not the same as CSG_Add.
            for (const auto& [name, op] : ops)
                if (equalsIgnoringAsciiCase(value, name)) a.csgOper = op;
        } else if (equalsIgnoringAsciiCase(key, "PolyFlags")) {
            a.polyFlags = flagsOf(value);
        } else if (equalsIgnoringAsciiCase(key, "LightType")) {
            a.lightType = std::string(value);
        } else if (equalsIgnoringAsciiCase(key, "LightBrightness")) {
            a.lightBrightness = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "LightHue")) {
            a.lightHue = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "LightSaturation")) {
            a.lightSaturation = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "LightRadius")) {
            a.lightRadius = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "AmbientBrightness")) {
            a.ambientBrightness = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "AmbientHue")) {
            a.ambientHue = numberOf(value);
        } else if (equalsIgnoringAsciiCase(key, "AmbientSaturation")) {
            a.ambientSaturation = numberOf(value);
        }
    }

    // A view: the caller's text has to outlive the parser.
    std::string_view text_;
    ParsedMap map_;
    // The open blocks, innermost last.
    std::vector<Open> stack_;
    // Holds a value exactly while a block of kind Actor is on the stack; begin and close rely on
    // that to tell whether one is open.
    std::optional<MapActor> actor_;
    std::optional<BrushPolygonSource> polygon_;
};

}  // namespace

std::string_view lastDottedPart(std::string_view name) {
    // The quoted part is taken first, so Texture'Pack.Group.Wall' gives Wall without the closing
    // quote. When that quote is missing, the rest of the text is used.
    const size_t quote = name.find('\'');
    if (quote != std::string_view::npos) {
        name = name.substr(quote + 1);
        const size_t close = name.find('\'');
        if (close != std::string_view::npos) name = name.substr(0, close);
    }
    const size_t dot = name.rfind('.');
    // A name that ends in a dot gives an empty part, which readers take as no name.
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    // The sizes are compared first, because the subtraction would wrap round for a name shorter
    // than the suffix.
    return name.size() >= suffix.size() && equalsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

// Light itself and SpotLight match; LightComponent does not, as the word has to come last.
bool isLightClass(std::string_view className) { return endsWithIgnoringCase(className, "Light"); }
bool isPlayerStartClass(std::string_view className) { return endsWithIgnoringCase(className, "PlayerStart"); }

// Stops at the first sign: a CsgOper assignment, or an actor that is a light or a player start. A
// Begin Map line is not enough by itself.
bool isEditorMap(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = trimmed(text.substr(start, end - start));
        const std::string_view word = firstWord(line);
        if (equalsIgnoringAsciiCase(word, "CsgOper") && line.substr(word.size()).find('=') != std::string_view::npos)
            return true;
        if (equalsIgnoringAsciiCase(word, "Begin")) {
            const std::string_view rest = trimmed(line.substr(word.size()));
            const std::string_view type = firstWord(rest);
            if (equalsIgnoringAsciiCase(type, "Actor")) {
                const std::string_view cls = lastDottedPart(attribute(rest.substr(type.size()), "Class"));
                if (isLightClass(cls) || isPlayerStartClass(cls)) return true;
            }
        }
        // Moves one character on even at CR LF, which yields an extra empty line; it matches
        // nothing, and lines are not numbered here.
        start = end + 1;
    }
    return false;
}

ParsedMap parseEditorMap(std::string_view text) { return Parser(text).run(); }

std::vector<std::pair<std::string, int>> actorClassCounts(const ParsedMap& map) {
    std::vector<std::pair<std::string, int>> counts;
    for (const MapActor& actor : map.actors) {
        // Actors without a class are gathered under one readable name instead of an empty one.
        const std::string name = actor.className.empty() ? "(no class)" : actor.className;
        // A search through the list rather than a map, which keeps the classes in the order they
        // first appear. Names are compared with case.
        auto known = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (known == counts.end())
            counts.emplace_back(name, 1);
        else
            ++known->second;
    }
    return counts;
}
