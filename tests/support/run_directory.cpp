/*
 * Copies the build's out directory into a fresh temporary one, keeps a message in error_ when that
 * fails, and deletes the copy in the destructor.
 */
#include "tests/support/run_directory.h"

#include <filesystem>
#include <fstream>

#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

RunDirectory::RunDirectory(const std::string& demoIni) : root_(testing_paths::makeTempDir()) {
    const fs::path generated = fs::path(testing_paths::binaryDir()) / "out";
    if (!fs::exists(generated / "run" / "testbana2.t3d")) {
        error_ = "no generated content in " + generated.string() + " (the build makes it with ppltool make-assets)";
        return;
    }
    std::error_code code;
    fs::copy(generated, root_, fs::copy_options::recursive, code);
    if (code) {
        error_ = "cannot copy " + generated.string() + ": " + code.message();
        return;
    }
    // Comes after the copy, since run/ does not exist before it.
    if (!demoIni.empty()) write("run/demo.ini", demoIni);
}

RunDirectory::~RunDirectory() {
    std::error_code code;
    // root_ is empty when no temporary directory could be made; the error code keeps a failed
    // removal from throwing out of the destructor.
    if (!root_.empty()) fs::remove_all(root_, code);
}

void RunDirectory::remove(const std::string& relative) const { fs::remove(file(relative)); }

void RunDirectory::write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(file(relative), std::ios::binary | std::ios::trunc) << bytes;
}
