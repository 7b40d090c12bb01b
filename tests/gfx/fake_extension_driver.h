#pragma once
// A driver stand-in for registry tests: an extension string (and, when the test gives one, a
// GL_VERSION) of the test's choosing behind gl.glGetString, and a proc-address lookup that records the names asked for and answers
// null for the ones the test withholds. One at a time; the real gl table comes back when
// it goes.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/gl/gl_core.h"

class FakeExtensionDriver {
public:
    explicit FakeExtensionDriver(std::string extensions) : extensions_(std::move(extensions)), saved_(gl) {
        current_ = this;
        gl.glGetString = &getString;
    }
    ~FakeExtensionDriver() {
        gl = saved_;
        current_ = nullptr;
    }
    FakeExtensionDriver(const FakeExtensionDriver&) = delete;
    FakeExtensionDriver& operator=(const FakeExtensionDriver&) = delete;

    void answerNull() { answerNull_ = true; }
    // What GL_VERSION answers; null until this is called.
    void answerVersion(std::string version) { version_ = std::move(version); }
    void withhold(const std::string& entryPoint) { withheld_.insert(entryPoint); }

    static void* lookup(const char* name) {
        current_->askedFor_.push_back(name);
        return current_->withheld_.count(name) ? nullptr : static_cast<void*>(&current_->entryPoint_);
    }

    // Fetches of the extension string.
    int getStringCalls() const { return getStringCalls_; }
    const std::vector<std::string>& askedFor() const { return askedFor_; }
    bool wasAskedFor(const std::string& name) const {
        return std::find(askedFor_.begin(), askedFor_.end(), name) != askedFor_.end();
    }

private:
    static const GLubyte* getString(GLenum name) {
        if (name == GL_VERSION)
            return current_->version_ ? reinterpret_cast<const GLubyte*>(current_->version_->c_str()) : nullptr;
        ++current_->getStringCalls_;
        if (name != GL_EXTENSIONS || current_->answerNull_) return nullptr;
        return reinterpret_cast<const GLubyte*>(current_->extensions_.c_str());
    }

    static inline FakeExtensionDriver* current_ = nullptr;
    std::string extensions_;
    GlCore saved_;
    bool answerNull_ = false;
    std::optional<std::string> version_;
    std::set<std::string> withheld_;
    std::vector<std::string> askedFor_;
    int getStringCalls_ = 0;
    char entryPoint_ = 0;  // never called: only its address is handed out
};
