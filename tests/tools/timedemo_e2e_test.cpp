// ppltool timedemo as a user runs it, on an X server of its own: the report's fields and
// values, the CSV rows, and the failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/support/x_display.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun timedemo(const std::string& environment, const std::string& arguments) {
    ToolRun run;
    run.status = testing_paths::runCommand(
        environment + " '" + testing_paths::program("ppltool") + "' timedemo " + arguments + " 2>&1", &run.output);
    return run;
}

// The report's "name: value" lines, the values as printed.
std::map<std::string, std::string> printedFieldsOf(const std::string& report) {
    std::map<std::string, std::string> fields;
    const std::regex line(R"(^([a-z0-9%. ]+):\s+(-?[0-9.]+)$)");
    std::istringstream lines(report);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) fields[m[1]] = m[2];
    }
    return fields;
}

// The same as numbers.
std::map<std::string, double> fieldsOf(const std::string& report) {
    std::map<std::string, double> fields;
    for (const auto& [name, value] : printedFieldsOf(report)) fields[name] = std::stod(value);
    return fields;
}

// An average as the report prints it.
std::string printedAverage(unsigned long long total, int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(total) / frames);
    return text;
}

TEST(Timedemo, ReportsEveryFieldAndWritesOneCsvRowPerFrame) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string dir = testing_paths::makeTempDir();
    const std::string csv = dir + "/frames.csv";
    constexpr int Frames = 6;
    const ToolRun run = timedemo("DISPLAY=" + display.name(),
                                 "--frames " + std::to_string(Frames) + " --size 160x120 --csv '" + csv + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::map<std::string, double> f = fieldsOf(run.output);
    for (const char* name :
         {"frames", "seconds", "average fps", "frame time min ms", "frame time avg ms", "frame time max ms",
          "frame time stddev ms", "frame time 1% low ms", "frame time 0.1% low ms", "nodes visited", "polygons drawn",
          "light passes", "black fills", "draw calls", "light draws", "state calls sent", "state calls skipped",
          "shadow maps drawn"})
        EXPECT_EQ(f.count(name), 1u) << name << " missing from:\n" << run.output;
    EXPECT_EQ(f["frames"], Frames);
    EXPECT_GT(f["frame time min ms"], 0);
    EXPECT_LE(f["frame time min ms"], f["frame time avg ms"]);
    EXPECT_LE(f["frame time avg ms"], f["frame time max ms"]);
    // Printed to the millisecond and the microsecond.
    EXPECT_NEAR(f["seconds"] * 1000, f["frame time avg ms"] * Frames, 0.5 + 0.001 * Frames);
    EXPECT_NEAR(f["average fps"], 1000 / f["frame time avg ms"], 0.01 * f["average fps"]);
    EXPECT_GE(f["frame time stddev ms"], 0);
    EXPECT_LE(f["frame time stddev ms"], f["frame time max ms"] - f["frame time min ms"]);
    // Six frames: the slowest share is the one slowest frame.
    EXPECT_EQ(f["frame time 1% low ms"], f["frame time max ms"]);
    EXPECT_EQ(f["frame time 0.1% low ms"], f["frame time max ms"]);
    // The tour's first keys look through the hall: much of the level is drawn and lit.
    EXPECT_GT(f["polygons drawn"], 50);
    EXPECT_GT(f["light passes"], 50);
    EXPECT_GE(f["nodes visited"], f["polygons drawn"]);
    // Auto takes glsl on Mesa: a draw per batch adds the lights of many polygons at once.
    EXPECT_NE(run.output.find("\nlighting path:           glsl\n"), std::string::npos) << run.output;
    EXPECT_GT(f["light draws"], 0);
    EXPECT_LE(f["light draws"], f["draw calls"]);
    EXPECT_LT(f["draw calls"], f["polygons drawn"] / 4);
    EXPECT_LT(f["light draws"], f["light passes"] / 4);

    std::ifstream in(csv);
    std::string header;
    ASSERT_TRUE(std::getline(in, header)) << "no CSV at " << csv;
    EXPECT_EQ(header,
              "frame,frame_ms,nodes_visited,polygons_drawn,light_passes,black_fills,draw_calls,state_calls_sent,"
              "state_calls_skipped,light_draws,shadow_maps_drawn");
    // The counters are whole numbers in every row, compared exactly; the report's averages
    // are compared with their totals.
    const std::vector<std::string> counters = {"nodes visited", "polygons drawn", "light passes", "black fills",
                                               "draw calls", "state calls sent", "state calls skipped",
                                               "light draws", "shadow maps drawn"};
    std::vector<unsigned long long> totals(counters.size(), 0);
    int rows = 0;
    double msSum = 0;
    for (std::string row; std::getline(in, row); ++rows) {
        std::vector<std::string> cells;
        std::istringstream fields(row);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 11u) << row;
        EXPECT_EQ(cells[0], std::to_string(rows)) << row;
        EXPECT_GT(std::stod(cells[1]), 0) << row;
        std::vector<unsigned long long> counts;
        for (size_t i = 2; i < cells.size(); ++i) {
            ASSERT_EQ(cells[i].find_first_not_of("0123456789"), std::string::npos) << "a whole number: " << row;
            counts.push_back(std::stoull(cells[i]));
            totals[i - 2] += counts.back();
        }
        EXPECT_LE(counts[7], counts[4]) << "light draws: " << row;
        msSum += std::stod(cells[1]);
    }
    EXPECT_EQ(rows, Frames);
    EXPECT_NEAR(msSum / 1000, f["seconds"], 0.002);
    // The report's averages are the rows' totals over the frames, as printed.
    const std::map<std::string, std::string> printed = printedFieldsOf(run.output);
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(printed.count(counters[i]) ? printed.at(counters[i]) : "missing", printedAverage(totals[i], Frames))
            << counters[i];
    std::filesystem::remove_all(dir);
}

TEST(Timedemo, NamesItsLightingPathAndRefusesOneTheDriverCannotDo) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const ToolRun run = timedemo("DISPLAY=" + display.name(), "--frames 2 --size 64x48 --lighting texture_env");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nlighting path:           texture_env\n"), std::string::npos) << run.output;
    // Never a wait for the display, whatever demo.ini's VSync says.
    EXPECT_NE(run.output.find("\nvsync:                   off (swap interval 0"), std::string::npos) << run.output;
    // The combiner paths draw a fan per light pass and one per polygon.
    std::map<std::string, double> f = fieldsOf(run.output);
    EXPECT_EQ(f["draw calls"], f["polygons drawn"] + f["light passes"]);
    EXPECT_EQ(f["light draws"], f["light passes"]);
    const ToolRun refused =
        timedemo("DISPLAY=" + display.name(), "--frames 2 --size 64x48 --lighting register_combiners");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("register_combiners cannot run: GL_NV_register_combiners not offered"),
              std::string::npos)
        << refused.output;
}

// The report names the shadows the path draws: glsl_full's mode, maps and memory, and the maps
// it draws a frame (the wandering light's, as it moves through the hall); another path says it
// draws none.
TEST(Timedemo, NamesTheShadowsDrawn) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string environment = "DISPLAY=" + display.name();
    const ToolRun hard = timedemo(environment, "--frames 3 --size 64x48 --lighting glsl_full --shadows hard");
    ASSERT_EQ(hard.status, 0) << hard.output;
    EXPECT_NE(hard.output.find("\nshadows:                 hard: 37 cube maps of 256 texels a face (distance R16), "
                               "28.8 MiB\n"),
              std::string::npos)
        << hard.output;
    EXPECT_GT(fieldsOf(hard.output)["shadow maps drawn"], 0) << hard.output;
    const ToolRun off = timedemo(environment, "--frames 2 --size 64x48 --lighting glsl_full --shadows off");
    ASSERT_EQ(off.status, 0) << off.output;
    EXPECT_NE(off.output.find("\nshadows:                 off\n"), std::string::npos) << off.output;
    EXPECT_EQ(fieldsOf(off.output)["shadow maps drawn"], 0) << off.output;
    const ToolRun none = timedemo(environment, "--frames 2 --size 64x48 --lighting texture_env --shadows soft");
    ASSERT_EQ(none.status, 0) << none.output;
    EXPECT_NE(none.output.find("\nshadows:                 none: the texture_env path draws none (soft asked for; "
                               "glsl_full draws them)\n"),
              std::string::npos)
        << none.output;
}

// One row per path the driver can do, in the order of the names; the same frames on each, so
// the same polygons and lights, drawn in the path's own number of draws.
TEST(Timedemo, EveryPathGivesOneRow) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const ToolRun run = timedemo("DISPLAY=" + display.name(), "--frames 3 --size 64x48 --lighting all");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    std::vector<std::string> paths;
    std::map<std::string, double> draws;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string path;
        double fps = 0, avg = 0, low = 0, high = 0, onePercent = 0, drawCount = 0;
        if (words >> path >> fps >> avg >> low >> high >> onePercent >> drawCount) {
            paths.push_back(path);
            draws[path] = drawCount;
            EXPECT_GT(fps, 0) << line;
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"glsl", "fragment_shader", "texture_env", "glsl_full"})) << run.output;
    EXPECT_EQ(draws["fragment_shader"], draws["texture_env"]);
    EXPECT_LT(draws["glsl"], draws["texture_env"] / 4);
    EXPECT_EQ(draws["glsl"], draws["glsl_full"]);
    const ToolRun withCsv = timedemo("", "--frames 3 --lighting all --csv /tmp/ppl-never-written.csv");
    EXPECT_EQ(withCsv.status, 2) << withCsv.output;
}

// Another map plays its own tour: made for it, since it has no path of its own.
TEST(Timedemo, AnotherMapPlaysTheTourMadeForIt) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string map = testing_paths::testdata("t3d/nist_worldgen_hallway.t3d");
    const ToolRun run = timedemo("DISPLAY=" + display.name(), "--level '" + map + "' --frames 30 --size 64x48");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ppltool timedemo: no nist_worldgen_hallway.t3d.pth: a tour of "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("frames:                  30\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("has no keys"), std::string::npos) << run.output;
    // The camera moves along it: the lit world's counters are those of a hall in view.
    EXPECT_NE(run.output.find("polygons drawn:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("polygons drawn:          0.0\n"), std::string::npos) << run.output;
}

TEST(Timedemo, NoDisplayIsAClearError) {
    const ToolRun run = timedemo("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 2 --size 64x48");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("it needs a display, and DISPLAY is not set"), std::string::npos) << run.output;
}

// Whether the CSV file can be written is known before the run, not after every frame of it.
TEST(Timedemo, ACsvFileThatCannotBeWrittenFailsBeforeTheRun) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string dir = testing_paths::makeTempDir();
    std::filesystem::create_directory(dir + "/folder");
    for (const std::string& csv : {std::string("/nonexistent/dir/frames.csv"), dir + "/folder"}) {
        // A million frames would take hours: only a failure before the run ends in time.
        const ToolRun run = timedemo("DISPLAY=" + display.name() + " timeout -k 2 60",
                                     "--frames 1000000 --size 64x48 --csv '" + csv + "'");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("ppltool timedemo: cannot "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames:"), std::string::npos) << "played before failing: " << run.output;
    }

    // Under a file-size limit the check passes and the full file fails after the run: a clear
    // error, not SIGXFSZ, and nothing left behind.
    const std::string csv = dir + "/frames.csv";
    std::ofstream(csv) << "the old rows";
    const ToolRun limited = timedemo("DISPLAY=" + display.name() + " /bin/sh -c 'ulimit -f 2 && exec \"$0\" \"$@\"'",
                                     "--frames 100 --size 64x48 --csv '" + csv + "'");
    EXPECT_EQ(limited.status, 1) << limited.output;
    EXPECT_NE(limited.output.find("ppltool timedemo: cannot write " + csv + ": File too large"), std::string::npos)
        << limited.output;
    std::ifstream in(csv);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old rows");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"folder", "frames.csv"})) << "no temporary file left";
    std::filesystem::remove_all(dir);
}

struct UsageCase {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
};

class TimedemoUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(TimedemoUsage, BadCommandLinesAndMissingFilesGiveTheirStatus) {
    const UsageCase& c = GetParam();
    const ToolRun run = timedemo("", c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedemoUsage,
    testing::Values(UsageCase{"help", "--help", 0, "N frames cover\nN / 25 keys"},
                    UsageCase{"zeroFrames", "--frames 0", 2, "--frames takes 1 to 1000000"},
                    UsageCase{"wordFrames", "--frames many", 2, "--frames takes 1 to 1000000"},
                    UsageCase{"badSize", "--size 160x", 2, "--size takes WxH"},
                    UsageCase{"missingValue", "--csv", 2, "--csv needs a value"},
                    UsageCase{"unknown", "--key 3", 2, "unknown argument '--key'"},
                    UsageCase{"badLighting", "--lighting glow", 2, "--lighting takes auto|glsl|fragment_shader|register_combiners"},
                    UsageCase{"badShadows", "--shadows dim", 2, "--shadows takes off|hard|soft"},
                    UsageCase{"shadowsWithoutMode", "--shadows", 2, "--shadows needs a value"},
                    UsageCase{"noRunDirectory", "--run-dir /nonexistent/run", 1, "no run directory /nonexistent/run"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
