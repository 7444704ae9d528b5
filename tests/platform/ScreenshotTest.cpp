// The windowed game end to end: `tracklayer play --screenshot` under a virtual X server with the
// software GL renderer, and facts of the picture that a broken renderer would get wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuthoredLevels.h"
#include "RunCommand.h"
#include "TempDir.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool Load(const std::string& path, Image& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
    if (data == nullptr)
        return false;
    out.rgb.assign(data, data + static_cast<size_t>(out.width) * out.height * 3);
    stbi_image_free(data);
    return true;
}

// Share of the pixels (0 to 1) that a colour test accepts.
template <class Test>
double Share(const Image& image, Test test) {
    size_t hits = 0;
    const size_t n = image.rgb.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        if (test(image.rgb[i * 3], image.rgb[i * 3 + 1], image.rgb[i * 3 + 2]))
            ++hits;
    }
    return n == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(n);
}

// Team colours by hue, as lighting and shadow leave them: strong in one channel, weak in others.
bool Blue(int r, int g, int b) {
    return b > 120 && r < b * 0.45 && g < b * 0.75;
}
bool Red(int r, int g, int b) {
    return r > 110 && g < r * 0.4 && b < r * 0.4;
}
bool Green(int r, int g, int b) {
    return g > 100 && r < g * 0.55 && b < g * 0.55;
}
// Grey under the sky's bluish ambient light stays a cool grey: channels close, blue the highest.
bool Grey(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return hi - lo < 24 && b >= r && lo > 60 && hi < 230;
}

struct Screenshot : public ::testing::Test {
    TempDir scratch;  // unique per process and test
    std::filesystem::path dir = scratch.path();
    void SetUp() override {
        if (!CanRunWindowed())
            GTEST_SKIP() << "xvfb-run is not installed; the README's test command installs it";
    }
    CommandResult Play(const std::string& arguments,
                       const std::string& serverScreen = "1080x1920x24",
                       const std::string& environment = "") {
        return RunWindowed(arguments, serverScreen, environment);
    }
};

TEST_F(Screenshot, RenderCheckSceneShowsEveryTeamColourLitAndShaded) {
    const std::string png = (dir / "check.png").string();
    const CommandResult r = Play("--render-check --frames 20 --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("render-check: 0 layout faults"), std::string::npos) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    EXPECT_EQ(image.width, 540);
    EXPECT_EQ(image.height, 960);

    // Lit, shadowed and fogged surfaces give many shades, not a few flat fills.
    std::set<int> shades;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        shades.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
    }
    EXPECT_GT(shades.size(), 500u);

    struct Team {
        const char* name;
        bool (*test)(int, int, int);
    };
    for (const Team& t :
         {Team{"Blue", Blue}, Team{"Red", Red}, Team{"Green", Green}, Team{"Grey", Grey}}) {
        EXPECT_GT(Share(image, t.test), 0.01) << t.name << " is missing from the picture";
    }
}

TEST_F(Screenshot, ShowcaseSceneShowsItsTrack) {
    const std::string png = (dir / "first.png").string();
    const CommandResult r = Play("--scene Showcase --frames 5 --stats --data-dir " +
                                 (dir / "data").string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("after 5 frames"), std::string::npos) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    EXPECT_EQ(image.width, 540);
    EXPECT_EQ(image.height, 960);
    std::set<int> shades;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        shades.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
    }
    EXPECT_GT(shades.size(), 100u) << "a lit scene, not a flat fill";
    // The player's Blue track of the showcase is on screen.
    EXPECT_GT(Share(image, Blue), 0.002);
    // The statistics text is drawn over whatever the scene shows.
    EXPECT_GT(Share(image, [](int red, int green,
                              int blue) { return red > 240 && green > 240 && blue > 240; }),
              0.0);
}

TEST_F(Screenshot, GalleryShowsTheThreeTeamsAndTheMinersHelmets) {
    const std::string png = (dir / "gallery.png").string();
    const CommandResult r = Play("--scene Gallery --frames 150 --data-dir " +
                                 (dir / "data").string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    EXPECT_EQ(image.width, 540);
    EXPECT_EQ(image.height, 960);
    // Characters, cart and tracks of every team.
    struct Team {
        const char* name;
        bool (*test)(int, int, int);
    };
    for (const Team& t : {Team{"Blue", Blue}, Team{"Red", Red}, Team{"Green", Green}}) {
        EXPECT_GT(Share(image, t.test), 0.01) << t.name << " is missing from the picture";
    }
    // The miners' yellow hard hats.
    EXPECT_GT(Share(image, [](int red, int green,
                              int blue) { return red > 170 && green > 120 && blue < red * 0.45; }),
              0.002);
}

TEST_F(Screenshot, RailsDemoShowsRailsOfTheThreeTeamColoursOnANeutralGround) {
    const std::string png = (dir / "rails.png").string();
    const CommandResult r = Play("--scene RailsDemo --frames 90 --data-dir " +
                                 (dir / "data").string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    struct Team {
        const char* name;
        bool (*test)(int, int, int);
    };
    for (const Team& t : {Team{"Blue", Blue}, Team{"Red", Red}, Team{"Green", Green}}) {
        EXPECT_GT(Share(image, t.test), 0.01) << t.name << " rails are missing from the picture";
    }
    // The ground is not the Grey of a scattered rail, so a Grey rail will stand out on it.
    EXPECT_LT(Share(image, Grey), 0.01);
}

TEST_F(Screenshot, CartYardShowsTheGhostAndTheLaidTrackAndTheBlueMiner) {
    // Tap to start, fill and board the cart with the developer key, push it for a second and a
    // half: part of the phase is laid ahead of the cart, the rest still a ghost.
    const auto script = dir / "push.txt";
    std::ofstream(script) << "0.3s tap 0.5 0.5\n0.6s key C\n1.6s press 0.5 0.3\n"
                             "1.7s move 0.5 0.4\n1.8s move 0.5 0.5\n";
    const std::string png = (dir / "yard.png").string();
    const CommandResult r = Play("--scene CartYard --frames 190 --input " + script.string() +
                                 " --data-dir " + (dir / "data").string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    // The laid track, the cart and the miner's shirt: solid Blue.
    EXPECT_GT(Share(image, Blue), 0.02);
    // The ghost ahead: the team colour see-through over the sand, a light blue.
    EXPECT_GT(Share(image,
                    [](int red, int green, int blue) {
                        return blue > 200 && red > 100 && red < 200 && green > 170 &&
                               blue - red > 40;
                    }),
              0.005);
    // The miner's yellow hard hat.
    EXPECT_GT(Share(image, [](int red, int green,
                              int blue) { return red > 170 && green > 120 && blue < red * 0.45; }),
              0.001);
}

TEST_F(Screenshot, UnwritableFileIsAnErrorNotASuccess) {
    const CommandResult r = Play("--render-check --frames 2 --screenshot /nonexistent-dir/x.png");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
}

TEST(PlayWithoutDisplay, SaysSoInOneLineAndSuggestsSim) {
    const CommandResult r =
        RunShell("timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= " +
                 std::string(TRACKLAYER_BINARY) + " play");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("tracklayer sim"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// The first level as a player sees it: the HUD after the tap to start, then the success panel
// that a win brings up two seconds later. The taps and the win key come from an input script.
TEST_F(Screenshot, LevelShowsTheHudAndThenTheSuccessPanel) {
    const std::filesystem::path script = dir / "win.txt";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("5 tap 0.5 0.5\n10 key W\n", f);
    std::fclose(f);
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string input = " --input " + script.string();

    const std::string hudPng = (dir / "hud.png").string();
    CommandResult r = Play("--frames 9" + data + input + " --screenshot " + hudPng);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image hud;
    ASSERT_TRUE(Load(hudPng, hud)) << hudPng;
    // The money coin (gold) and white label text are drawn; the tap panel has gone.
    auto gold = [](int red, int green, int blue) {
        return red > 200 && green > 150 && green < 215 && blue < 90;
    };
    auto white = [](int red, int green, int blue) {
        return red > 235 && green > 235 && blue > 235;
    };
    EXPECT_GT(Share(hud, gold), 0.002);
    EXPECT_GT(Share(hud, white), 0.002);

    const std::string winPng = (dir / "win.png").string();
    r = Play("--frames 160" + data + input + " --screenshot " + winPng);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image win;
    ASSERT_TRUE(Load(winPng, win)) << winPng;
    // The green Next button and the yellow title of the success panel.
    auto nextGreen = [](int red, int green, int blue) {
        return green > 150 && red < 80 && blue > 50 && blue < 120;
    };
    auto titleYellow = [](int red, int green, int blue) {
        return red > 230 && green > 200 && blue < 160 && blue > 80;
    };
    EXPECT_GT(Share(win, nextGreen), 0.03);
    EXPECT_GT(Share(win, titleYellow), 0.002);
    // The HUD's progress strip shows the Green team's marker, a few pixels of a like green.
    EXPECT_LT(Share(hud, nextGreen), 0.002) << "the success panel shows only after the win";
}

// Level 1 played by its route to the moment the miner, carrying the stack it swept up, walks
// up to the X2 gate: the stack stands on its back rail by rail, the gate labels read as white
// text on dark boards standing on the gates, and the Red stand-in carries its own stack.
TEST_F(Screenshot, Level1ShowsTheMinersStackAndAReadableGateLabel) {
    const std::filesystem::path route =
        std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "tests/app/routes/level1-win.txt";
    const std::string png = (dir / "level1.png").string();
    const CommandResult r = Play("--level 1 --frames 385 --data-dir " + (dir / "data").string() +
                                 " --input " + route.string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    // The part of the picture between rows `top` and `bottom` and columns `left` and `right`
    // (fractions of the picture, from its top-left corner).
    auto part = [&image](double left, double top, double right, double bottom) {
        Image out;
        const int x0 = static_cast<int>(left * image.width),
                  x1 = static_cast<int>(right * image.width);
        const int y0 = static_cast<int>(top * image.height),
                  y1 = static_cast<int>(bottom * image.height);
        out.width = x1 - x0;
        out.height = y1 - y0;
        for (int y = y0; y < y1; ++y) {
            const auto row =
                image.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + x0) * 3;
            out.rgb.insert(out.rgb.end(), row, row + static_cast<std::ptrdiff_t>(out.width) * 3);
        }
        return out;
    };
    auto backing = [](int red, int green, int blue) {
        return red < 60 && green < 64 && blue < 84 && blue > red;
    };
    auto white = [](int red, int green, int blue) {
        return red > 235 && green > 235 && blue > 235;
    };
    // The labels float above the gates, below the HUD's header (the framing shows the whole
    // yard, so they stand smaller than under a fixed close camera, as signs sized to their gates).
    const Image labels = part(0.0, 0.26, 1.0, 0.37);
    EXPECT_GT(Share(labels, backing), 0.04) << "no dark label backings";
    EXPECT_GT(Share(labels, white), 0.008) << "no white label text";
    // The miner in the middle of the screen, its stack on its back.
    const Image miner = part(0.38, 0.39, 0.58, 0.54);
    EXPECT_GT(Share(miner, Blue), 0.15) << "no Blue stack on the miner";
    EXPECT_GT(Share(image, Red), 0.0015) << "no Red stand-in";
}

// A phone-shaped screen with a simulated notch and home bar: the picture has the phone's size, the
// notch is drawn over it, and the render check's header bar sits below the notch.
TEST_F(Screenshot, PhoneScreenWithANotchKeepsTheHeaderBarInTheSafeArea) {
    const std::string png = (dir / "phone.png").string();
    const CommandResult r =
        Play("--render-check --size 1080x2340 --phone notch --frames 10 --screenshot " + png,
             "1100x2400x24");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    ASSERT_EQ(image.width, 1080);
    ASSERT_EQ(image.height, 2340);
    const auto pixel = [&](int x, int y) {
        const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * 1080 + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // "notch" is 132 pixels at the top of a 1080-wide screen; its black shape is drawn there.
    constexpr int kNotch = 132;
    EXPECT_EQ(pixel(540, 40), (std::array<int, 3>{0, 0, 0}));
    // The header's label is the topmost white text in the middle of the screen.
    int labelTop = -1;
    for (int y = 0; y < image.height && labelTop < 0; ++y) {
        for (int x = 400; x < 680; ++x) {
            const auto c = pixel(x, y);
            if (c[0] > 235 && c[1] > 235 && c[2] > 235) {
                labelTop = y;
                break;
            }
        }
    }
    EXPECT_GT(labelTop, kNotch) << "the header bar hides under the notch";
    EXPECT_LT(labelTop, kNotch + 300) << "the header bar should sit just below the notch";
}
// The statistics block (the frame line and one line per pool) stays at the bottom of the safe
// area: the same frame with and without it differs only there, never over the HUD at the top.
TEST_F(Screenshot, StatisticsLeaveTheHudUncovered) {
    const std::filesystem::path script = dir / "tap.txt";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("5 tap 0.5 0.5\n", f);
    std::fclose(f);
    const std::string common = "--level 3 --size 1080x2340 --phone notch --frames 90 --input " +
                               script.string() + " --data-dir ";
    Image plain, stats;
    for (auto [image, extra, name] :
         {std::tuple{&plain, "", "plain.png"}, std::tuple{&stats, " --stats", "stats.png"}}) {
        const std::string png = (dir / name).string();
        const CommandResult r =
            Play(common + (dir / name).string() + ".data" + extra + " --screenshot " + png,
                 "1100x2400x24");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(Load(png, *image)) << png;
        ASSERT_EQ(image->height, 2340);
    }
    // Rows that differ between the two pictures. The panels animate in real time, which a
    // loaded machine stretches, so only the HUD's band and the statistics' band are compared.
    const auto rowDiffers = [&](int y) {
        const size_t row = static_cast<size_t>(y) * plain.width * 3;
        return !std::equal(plain.rgb.begin() + row, plain.rgb.begin() + row + plain.width * 3,
                           stats.rgb.begin() + row);
    };
    int hudRowsChanged = 0, bottomRowsChanged = 0;
    for (int y = 0; y < plain.height / 4; ++y)
        hudRowsChanged += rowDiffers(y) ? 1 : 0;
    for (int y = plain.height * 3 / 4; y < plain.height; ++y)
        bottomRowsChanged += rowDiffers(y) ? 1 : 0;
    EXPECT_EQ(hudRowsChanged, 0) << "the statistics reach into the HUD";
    EXPECT_GT(bottomRowsChanged, 100) << "--stats drew nothing at the bottom of the safe area";
}

// `--stats` also prints a line a second to standard output, "stats-frame:" and key=value pairs,
// for scripts; read here as a script would, in a race of the largest level drawn for real.
TEST_F(Screenshot, StatsPrintALineASecondThatAScriptCanRead) {
    const CommandResult r =
        Play("--level 5 --autoplay --stats --frames 420 --data-dir " + (dir / "data").string() +
             " --screenshot " + (dir / "race.png").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int lines = 0, mostDrawCalls = 0;
    size_t at = 0;
    while ((at = r.output.find("stats-frame: ", at)) != std::string::npos) {
        const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
        at += line.size();
        int second = 0, drawCalls = 0, most = 0, objects = 0, triangles = 0;
        double fps = 0, frameMs = 0, drawMs = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(),
                        "stats-frame: second=%d fps=%lf frame_ms=%lf draw_ms=%lf "
                        "draw_calls=%d max_draw_calls=%d objects=%d triangles=%d",
                        &second, &fps, &frameMs, &drawMs, &drawCalls, &most, &objects, &triangles),
            8)
            << line;
        ++lines;
        EXPECT_EQ(second, lines) << line;
        EXPECT_GT(fps, 0.0) << line;
        // The same second two ways, each rounded to its printed digits.
        EXPECT_NEAR(fps * frameMs, 1000.0, 0.05 * frameMs + 0.005 * fps + 0.01) << line;
        EXPECT_LE(drawMs, frameMs + 0.01) << line;
        EXPECT_GT(drawCalls, 2) << line;
        EXPECT_LE(drawCalls, most) << line;
        EXPECT_GT(objects, 300) << line;
        EXPECT_GT(triangles, 0) << line;
        mostDrawCalls = std::max(mostDrawCalls, most);
    }
    // 420 frames of llvmpipe take several seconds.
    EXPECT_GE(lines, 1) << r.output;
    EXPECT_LE(mostDrawCalls, 40) << "a phone's budget, shadows and the overlay included";
}

// The render check of a scene of the game: a HUD badge pinned to the top of the screen is drawn
// under a phone's notch until it is moved below it; the check names it and fails the run.
TEST_F(Screenshot, RenderCheckFailsAHudElementUnderTheNotch) {
    namespace fs = std::filesystem;
    const fs::path content = dir / "content";
    fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    nlohmann::json build;
    std::ifstream(content / "build.json") >> build;
    build["scenes"] = {{{"name", "Notch"}, {"file", "scenes/notch.json"}}};
    std::ofstream(content / "build.json") << build.dump();
    for (const int fromTop : {10, 150}) {
        const nlohmann::json badge = {{"name", "Badge"},
                                      {"components",
                                       {{{"type", "RectTransform"},
                                         {"anchorMin", {0.5, 1}},
                                         {"anchorMax", {0.5, 1}},
                                         {"pivot", {0.5, 1}},
                                         {"anchoredPosition", {0, -fromTop}},
                                         {"sizeDelta", {300, 100}}},
                                        {{"type", "Image"}, {"color", {0.1, 0.1, 0.1, 1}}}}}};
        const nlohmann::json scene = {{"objects",
                                       {{{"name", "Main Camera"},
                                         {"tag", "MainCamera"},
                                         {"position", {0, 10, -10}},
                                         {"rotation", {45, 0, 0}},
                                         {"components", {{{"type", "Camera"}}}}},
                                        {{"name", "Canvas"},
                                         {"components", {{{"type", "Canvas"}}}},
                                         {"children", {badge}}}}}};
        std::ofstream(content / "scenes/notch.json") << scene.dump();
        const CommandResult r =
            Play("--render-check --scene Notch --content " + content.string() +
                     " --size 1080x2340 --phone notch --frames 5 --data-dir " +
                     (dir / "data").string() + " --screenshot " + (dir / "notch.png").string(),
                 "1100x2400x24");
        SCOPED_TRACE(fromTop);
        const bool under = fromTop < 132;
        EXPECT_EQ(r.exitCode, under ? 1 : 0) << r.output;
        EXPECT_EQ(
            r.output.find("HUD element Canvas/Badge at (390, " + std::to_string(fromTop) +
                          ")-(690, " + std::to_string(fromTop + 100) +
                          ") leaves the safe area (0, 132)-(1080, 2256)") != std::string::npos,
            under)
            << r.output;
        EXPECT_NE(r.output.find(under ? "render-check: 1 layout fault\n"
                                      : "render-check: 0 layout faults\n"),
                  std::string::npos)
            << r.output;
    }
}

// Replays in the window: a recorded run plays back to the same picture at the same frame.
TEST_F(Screenshot, AnAutoplayedLevelReplaysToTheSamePicture) {
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string recorded = (dir / "recorded.png").string();
    const std::string replay = (dir / "window.replay").string();
    CommandResult r = Play("--autoplay --skill 0.6 --level 2 --frames 120 --record " + replay +
                           " --screenshot " + recorded + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image first;
    ASSERT_TRUE(Load(recorded, first)) << recorded;

    const std::string replayed = (dir / "replayed.png").string();
    r = Play("--replay " + replay + " --frames 120 --screenshot " + replayed);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image again;
    ASSERT_TRUE(Load(replayed, again)) << replayed;
    EXPECT_EQ(again.width, first.width);
    EXPECT_TRUE(again.rgb == first.rgb) << "the replay's picture differs from the recorded run's";

    // The same run recorded headless looks the same in the window.
    const std::string headless = (dir / "headless.replay").string();
    ASSERT_EQ(RunTracklayer("sim --autoplay --skill 0.6 --level 2 --frames 120 --record " +
                            headless + " --data-dir " + (dir / "simdata").string())
                  .exitCode,
              0);
    const std::string fromSim = (dir / "from-sim.png").string();
    r = Play("--replay " + headless + " --frames 120 --screenshot " + fromSim);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image sim;
    ASSERT_TRUE(Load(fromSim, sim)) << fromSim;
    EXPECT_TRUE(sim.rgb == first.rgb) << "the headless recording's picture differs";

    // The window kept the run as its last one, whole.
    const std::filesystem::path last = dir / "data" / "last.replay";
    ASSERT_TRUE(std::filesystem::exists(last));
    r = RunTracklayer("sim --replay " + last.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("replayed 120 frames"), std::string::npos) << r.output;
}

// A hand-written script fed through play --input: the recording plays back to the same picture,
// and headless to the trace of the same script run by sim.
TEST_F(Screenshot, AScriptRecordedThroughPlayInputReplaysIdentically) {
    const auto script = dir / "push.txt";
    std::ofstream(script) << "0.3s tap 0.5 0.5\n0.6s key C\n1.6s press 0.5 0.3\n"
                             "1.7s move 0.5 0.4\n1.8s move 0.5 0.5\n3s keydown LeftArrow\n"
                             "3.5s keyup LeftArrow\n";
    const std::string replay = (dir / "push.replay").string();
    const std::string recorded = (dir / "recorded.png").string();
    CommandResult r =
        Play("--scene CartYard --frames 240 --input " + script.string() + " --record " + replay +
             " --data-dir " + (dir / "data").string() + " --screenshot " + recorded);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string replayed = (dir / "replayed.png").string();
    r = Play("--replay " + replay + " --frames 240 --screenshot " + replayed);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image a;
    Image b;
    ASSERT_TRUE(Load(recorded, a) && Load(replayed, b));
    EXPECT_TRUE(a.rgb == b.rgb) << "the replay's picture differs from the recorded run's";

    r = RunTracklayer("sim --replay " + replay + " --trace " + (dir / "replayed.jsonl").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunTracklayer("sim --scene CartYard --frames 240 --input " + script.string() + " --trace " +
                      (dir / "sim.jsonl").string() + " --data-dir " + (dir / "simdata").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream replayedTrace(dir / "replayed.jsonl");
    std::ifstream simTrace(dir / "sim.jsonl");
    const std::string x((std::istreambuf_iterator<char>(replayedTrace)),
                        std::istreambuf_iterator<char>());
    const std::string y((std::istreambuf_iterator<char>(simTrace)),
                        std::istreambuf_iterator<char>());
    EXPECT_NE(x.find("CartEntered"), std::string::npos) << "the script did not fill the cart";
    EXPECT_EQ(x, y);
}

// A crash forced by the test key leaves its replay in the data folder, and the replay, run with
// the same key armed, dies at the same frame: for a signal and for an uncaught exception.
TEST_F(Screenshot, ACrashLeavesAReplayThatReproducesIt) {
    const auto script = dir / "crash.txt";
    std::ofstream(script) << "5 tap 0.5 0.5\n20 press 0.5 0.3\n30 move 0.6 0.3\n60 key F12\n";
    for (const char* how : {"F12", "F12:throw"}) {
        SCOPED_TRACE(how);
        const std::filesystem::path data =
            dir / (std::string("data-") + (how[3] ? "throw" : "signal"));
        const std::string armed = std::string("TRACKLAYER_TEST_CRASH=") + how;
        const CommandResult r =
            Play("--level 1 --input " + script.string() + " --data-dir " + data.string(),
                 "1080x1920x24", armed);
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("the crash key F12 went down at frame 60"), std::string::npos)
            << r.output;
        const size_t said = r.output.find("tracklayer play: the game died (");
        ASSERT_NE(said, std::string::npos) << r.output;
        const size_t at = r.output.find("; its replay is ", said);
        ASSERT_NE(at, std::string::npos) << r.output;
        const std::string path = r.output.substr(at + 16, r.output.find('\n', at) - at - 16);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), data);
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("crash-", 0), 0u) << path;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;

        const CommandResult again =
            RunShell(armed + " " + std::string(TRACKLAYER_BINARY) + " sim --replay " + path);
        EXPECT_NE(again.exitCode, 0) << again.output;
        EXPECT_NE(again.output.find("the crash key F12 went down at frame 60"), std::string::npos)
            << again.output;
        // Unarmed, it plays to its end: the frame it died in.
        const CommandResult shown = RunTracklayer("replay show " + path);
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_NE(shown.output.find("60 frames"), std::string::npos) << shown.output;
        EXPECT_NE(shown.output.find("the game died in its last frame"), std::string::npos)
            << shown.output;
    }
}
}  // namespace

// The finish is seen before any panel covers it: a second and a half after the Blue cart
// finishes the first race, the crews stand on the lit podium (its gold step in the middle of the
// picture) under the Blue arch, and no panel has come yet.
TEST_F(Screenshot, TheFinishIsCelebratedOnThePodiumBeforeThePanel) {
    const std::filesystem::path script = dir / "finish.txt";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("5 tap 0.5 0.5\n10 key B\n", f);
    std::fclose(f);
    const std::vector<int> order = AuthoredLevelIds();
    ASSERT_GE(order.size(), 3u);
    const std::string png = (dir / "finish.png").string();
    const CommandResult r =
        Play("--level " + std::to_string(order[1]) + " --frames 100 --data-dir " +
             (dir / "data").string() + " --input " + script.string() + " --screenshot " + png);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Image image;
    ASSERT_TRUE(Load(png, image)) << png;
    // The lit gold step: warm, bright, well saturated.
    auto gold = [](int red, int green, int blue) {
        return red > 220 && green > 180 && blue < 120 && red - blue > 130;
    };
    EXPECT_GT(Share(image, gold), 0.005) << "no lit podium";
    EXPECT_GT(Share(image, Blue), 0.01) << "no Blue arch, track or crew";
    // The success panel's dark card is not there yet.
    auto card = [](int red, int green, int blue) {
        return red < 45 && green < 55 && blue > 40 && blue < 100 && blue > red + 15;
    };
    EXPECT_LT(Share(image, card), 0.01);
}
