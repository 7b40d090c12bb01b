#pragma once
// A test's own copy of the demo's generated content (the build writes it to build*/out/):
// ROOT/run with demo.ini, the level, the path and the music, ROOT/Textures with the images.
// Tests remove or replace files in it freely; it goes away with the object.

#include <string>

class RunDirectory {
public:
    // demoIni replaces the generated settings; empty keeps them.
    explicit RunDirectory(const std::string& demoIni = {});
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    bool ok() const { return error_.empty() && !root_.empty(); }
    const std::string& error() const { return error_; }
    std::string run() const { return root_ + "/run"; }
    // A file below the root, e.g. "Textures/woodBump.png" or "run/path.pth".
    std::string file(const std::string& relative) const { return root_ + "/" + relative; }
    void remove(const std::string& relative) const;
    void write(const std::string& relative, const std::string& bytes) const;

private:
    std::string root_;
    std::string error_;
};
