// Start-up of the largest race, Race3 (3 teams x 3 phases x 36 rail spots), and of the same level
// with 8 times its spots (each grid 12 x 24 instead of 6 x 6), as "Try again" opens it: the
// level's previous copy torn down (its spots and rails disabled and destroyed), the level built,
// its components created and enabled, its pools filled, its first frame run. The counters split
// the two halves. A start-up that grows with the spots and no faster costs at most 8 times as much
// at 8x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGame.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "rails/PoolManager.h"
#include "rails/RailSpawner.h"

namespace {

constexpr int kPlayedFrames = 120;

// Race3 with every grid's rows and columns scaled so that each grid holds `factor` (1, 2, 4, 8)
// times its spots; 1 is the shipped file as it stands.
std::string Race3WithSpots(int factor) {
    std::ifstream in(std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content/scenes/race3.json");
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(in, nullptr, true, true);
    const int rowsBy = factor >= 2 ? 2 : 1;
    const int columnsBy = factor / rowsBy;
    for (auto& object : scene["objects"]) {
        if (!object.contains("overrides"))
            continue;
        for (auto& [path, value] : object["overrides"].items()) {
            if (path.rfind("Grid", 0) != 0 || !value["components"].contains("RailSpawnerSpawner"))
                continue;
            auto& grid = value["components"]["RailSpawnerSpawner"];
            grid["rows"] = grid["rows"].get<int>() * rowsBy;
            grid["columns"] = grid["columns"].get<int>() * columnsBy;
        }
    }
    return scene.dump();
}

void BM_Race3StartUp(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    ContentLibrary& content = InstallBenchGame(engine, registry).content;
    const std::string file = "scenes/race3-bench.json";
    std::vector<ContentError> errors;
    content.UseText(file, Race3WithSpots(factor), errors);
    std::vector<SceneEntry> scenes = engine.buildList();
    scenes.push_back({"Race3Bench", [&content, file] { content.BuildScene(file); }});
    scenes.push_back({"Empty", [] {}});
    engine.SetBuildList(scenes);
    const int level = engine.BuildIndexOf("Race3Bench");
    const int empty = engine.BuildIndexOf("Empty");
    // Start-up proper first: the level manager and the tuning data stay across loads.
    FirstScene::startScene = empty;
    engine.LoadScene(0);
    engine.RunFrames(3);
    double teardown = 0.0;
    double build = 0.0;
    engine.LoadScene(level);
    engine.Step(1.0 / 60.0);
    for (auto _ : state) {
        // Played a little first, as a level is before "Try again": its rails have come to rest.
        engine.RunFrames(kPlayedFrames, 1.0 / 60.0);
        const auto start = std::chrono::steady_clock::now();
        engine.LoadScene(empty);
        engine.Step(1.0 / 60.0);
        const auto tornDown = std::chrono::steady_clock::now();
        engine.LoadScene(level);
        engine.Step(1.0 / 60.0);
        const auto built = std::chrono::steady_clock::now();
        teardown += std::chrono::duration<double, std::milli>(tornDown - start).count();
        build += std::chrono::duration<double, std::milli>(built - tornDown).count();
        state.SetIterationTime(std::chrono::duration<double>(built - start).count());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["teardown_ms"] = benchmark::Counter(teardown / iterations);
    state.counters["build_ms"] = benchmark::Counter(build / iterations);
    state.counters["spots"] =
        benchmark::Counter(static_cast<double>(FindObjectsOfType<RailSpawner>().size()));
    int copies = 0;
    for (const auto& p : PoolManager::Instance->pools)
        copies += p.copyCount();
    state.counters["pooledCopies"] = benchmark::Counter(copies);
    FirstScene::startScene.reset();
    Log::SetQuiet(false);
}
BENCHMARK(BM_Race3StartUp)
    ->ArgName("spots_x")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
