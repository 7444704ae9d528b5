/*
 * Feeds arbitrary bytes to the readers of saves, XML records, scenes, settings, tuning, prefs,
 * input scripts and replays, and aborts when one breaks a promise. Each target first lets the
 * reader refuse the input, which is a normal result and returns 0. What is accepted must then hold
 * up: it is written and read again, or built, or played in a headless engine for a bounded number
 * of frames. The component registry, the save key and the scratch folder are set up once per
 * process and shared by later inputs, while engines are made anew for each input.
 */
#include "FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "game/GameComponentTypes.h"
#include "levels/Helper.h"
#include "levels/SaveState.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/SceneGraph.h"
#include "platform/Settings.h"
#include "platform/VirtualJoystick.h"
#include "platform/Xml.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "platform/replay/Replay.h"
#include "platform/replay/ReplayRecorder.h"

namespace fs = std::filesystem;

namespace {

// A broken promise: stop as a crash would, so the fuzzer keeps the input.
[[noreturn]] void Broken(const char* what) {
    // abort() skips exit handlers and static destructors, so after a broken promise neither the
    // scratch folder is removed nor the scene statistics printed.
    std::fprintf(stderr, "fuzz target promise broken: %s\n", what);
    std::abort();
}

// A view, not a copy: it is valid only while the fuzzer's buffer is, and it may hold zero bytes.
std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The environment variable wins, so a fuzzer can run with another content folder than the one in
// the source tree.
fs::path ContentFolder() {
    if (const char* dir = std::getenv("TRACKLAYER_FUZZ_CONTENT"))
        return dir;
    return fs::path(TRACKLAYER_SOURCE_DIR) / "content";
}

// Built on the first call and then shared, so the cost of registering the types is not paid for
// each input.
const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r = ComponentRegistry::Default();
        AddGameComponentTypes(r);
        return r;
    }();
    return registry;
}

// Must run before the first Encrypt or Decrypt of a target. The static makes it happen once per
// process; if loading the settings throws, the static stays unset and the next call tries again.
void UseShippedKey() {
    static const bool done = [] {
        Helper::SetHash(Settings::Load(ContentFolder() / "settings.json").saveKeyText);
        return true;
    }();
    (void)done;
}

// Declared ahead because the two functions need each other: ScratchFolder registers this one for
// exit, and this one asks ScratchFolder for the path.
void RemoveScratch();

// A folder of this process for files the targets write; in memory where the system has it, as
// the prefs store syncs every write.
const fs::path& ScratchFolder() {
    static const fs::path dir = [] {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id in the name keeps fuzzers running side by side out of each other's files.
        fs::path d = base / ("tracklayer-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    // Registered once the path exists, so it runs before the path is destroyed at exit.
    static const bool removedAtExit = std::atexit(RemoveScratch) == 0;
    (void)removedAtExit;
    return dir;
}

void RemoveScratch() {
    // The error_code form does not report a failed removal by throwing; an exception leaving an
    // exit handler would end the process through std::terminate.
    std::error_code ec;
    fs::remove_all(ScratchFolder(), ec);
}

// Empties the folder but keeps it, since ScratchFolder creates it only once. If the folder cannot
// be opened, the loop has nothing to visit.
void ClearScratch() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ScratchFolder(), ec))
        fs::remove_all(entry.path(), ec);
}

void WriteFile(const fs::path& file, std::string_view text) {
    // Binary mode keeps the input's bytes as they are, line ends included, and truncation leaves
    // nothing of a longer earlier input behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

const std::vector<FuzzTarget>& FuzzTargets() {
    // The last number must match how the target reads its input: settings_tuning takes its mode
    // from byte 0, so its JSON starts at 1.
    static const std::vector<FuzzTarget> targets = {
        {"save_decoder", &FuzzSaveDecoder, false, 0},
        {"xml_record", &FuzzXmlRecord, false, 0},
        {"content_scene", &FuzzContentScene, true, 0},
        {"settings_tuning", &FuzzSettingsTuning, true, 1},
        {"prefs_file", &FuzzPrefsFile, true, 0},
        {"input_script", &FuzzInputScript, false, 0},
        {"replay", &FuzzReplay, false, 0},
    };
    return targets;
}

int FuzzSaveDecoder(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    UseShippedKey();
    const std::string_view rest = Text(data + 1, size - 1);
    // Both forms go through Decrypt below. With a first byte of 3 the rest is enciphered first;
    // with 2 it is taken as stored text already.
    const std::string stored = (data[0] & 1) ? Helper::Encrypt(rest) : std::string(rest);
    SaveState record;
    try {
        // Only FormatError counts as a refusal. Any other exception leaves the target and shows up
        // as a crash.
        record = Helper::Deserialize<SaveState>(Helper::Decrypt(stored));
    } catch (const Helper::FormatError&) {
        return 0;
    }
    // A record that was read is written and read back as it was.
    const std::string written = Helper::Encrypt(Helper::Serialize(record));
    // The same exception means the opposite here: this text came from our own writer, so refusing
    // it is a broken promise. Records are compared by their serialized text.
    try {
        const SaveState again = Helper::Deserialize<SaveState>(Helper::Decrypt(written));
        if (Helper::Serialize(again) != Helper::Serialize(record))
            Broken("a saved record reads back different");
    } catch (const Helper::FormatError&) {
        Broken("a saved record cannot be read back");
    }
    return 0;
}

int FuzzXmlRecord(const uint8_t* data, size_t size) {
    const std::string_view text = Text(data, size);
    // Any document read can be written, and what is written can be read.
    try {
        // The inner try is needed because both reads throw XmlError: without it, the outer handler
        // would take a failed second read for a refused input.
        const std::string written = Xml::WriteRecord(Xml::ReadRecord(text));
        try {
            (void)Xml::ReadRecord(written);
        } catch (const XmlError&) {
            Broken("a written document cannot be read back");
        }
    } catch (const XmlError&) {
    }
    // A record read survives a write and a read unchanged.
    SaveState record;
    try {
        record = Helper::Deserialize<SaveState>(text);
    } catch (const Helper::FormatError&) {
        return 0;
    }
    // The first write may differ from the input, so the comparison starts here: reading this text
    // and writing it again must give the same text.
    const std::string written = Helper::Serialize(record);
    try {
        if (Helper::Serialize(Helper::Deserialize<SaveState>(written)) != written)
            Broken("a saved record reads back different");
    } catch (const Helper::FormatError&) {
        Broken("a saved record cannot be read back");
    }
    return 0;
}

namespace {
// How far content_scene inputs get; printed at exit when TRACKLAYER_FUZZ_STATS is set, to see
// that the structure-aware mutator keeps most inputs loadable.
struct SceneReach {
    // Each count is a later stage of the same input, so passed never exceeds json, and json never
    // exceeds inputs.
    long inputs = 0;
    long json = 0;
    long passed = 0;
    std::map<std::string, long> faults;  // first error of refused files, by message start
    // Runs when the static object below is destroyed at normal exit, so the totals cover the whole
    // process.
    ~SceneReach() {
        if (std::getenv("TRACKLAYER_FUZZ_STATS") == nullptr)
            return;
        std::fprintf(stderr, "content_scene: %ld inputs, %ld valid JSON, %ld passed the check\n",
                     inputs, json, passed);
        for (const auto& [message, count] : faults)
            std::fprintf(stderr, "  %6ld  %s\n", count, message.c_str());
    }
};
SceneReach reach;
}  // namespace

int FuzzContentScene(const uint8_t* data, size_t size) {
    const std::string file = "scenes/fuzz.json";
    ++reach.inputs;
    LogCapture quiet;
    Engine engine;
    InstallHeadlessPlatform(engine);
    InstallMemoryPrefsStore(engine);
    ContentLibrary& content = InstallContent(engine, ContentFolder().string(), Registry());
    std::vector<ContentError> errors;
    // A null result ends the input before it is counted as JSON.
    if (content.UseText(file, Text(data, size), errors) == nullptr)
        return 0;
    ++reach.json;
    // As `check` reads it.
    for (SceneObject* root : content.BuildAsTemplates(file, errors))
        Destroy(root);
    // Being refused is fine, but each error must tell the user where and what.
    for (const ContentError& e : errors) {
        if (e.file.empty() || e.message.empty())
            Broken("a content error names no file or says nothing");
    }
    if (!errors.empty()) {
        // Groups refusals by the first error's field and the first 40 characters of its message,
        // so that messages differing only further on share a line.
        if (std::getenv("TRACKLAYER_FUZZ_STATS") != nullptr)
            ++reach.faults[errors[0].field + ": " + errors[0].message.substr(0, 40)];
        return 0;
    }
    ++reach.passed;
    // As the game runs it: a file `check` passes must load and run.
    engine.SetBuildList({{"fuzz", [&content, &file] {
                              for (const ContentError& e : content.BuildScene(file))
                                  Log::Error(e.ToString());
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(3);
    return 0;
}

int FuzzSettingsTuning(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text = Text(data + 1, size - 1);
    LogCapture quiet;
    // An odd first byte tests the settings reader, which needs a real file on disk; an even one
    // hands the tuning text straight to the content library.
    if (data[0] & 1) {
        const fs::path file = ScratchFolder() / "settings.json";
        WriteFile(file, text);
        try {
            const GameSettings settings = Settings::Load(file);
            if (settings.saveKeyText.size() != Settings::kSaveKeyTextLength)
                Broken("a settings file with a wrong key text was accepted");
        } catch (const SettingsError& e) {
            // The message must contain the full path, so a user can tell which file to mend.
            if (std::string_view(e.what()).find(file.string()) == std::string_view::npos)
                Broken("a settings error does not name the file");
        }
        return 0;
    }
    Engine engine;
    InstallHeadlessPlatform(engine);
    ContentLibrary& content =
        engine.AddService<ContentLibrary>(ContentFolder().string(), Registry());
    std::vector<ContentError> errors;
    if (content.UseText("tuning.json", text, errors) == nullptr)
        return 0;
    content.ReadBuildList();
    // Tuning that brings errors into the build list is a refusal. The separate errors list filled
    // below is not examined: those builds only have to finish without crashing.
    if (!content.errors().empty())
        return 0;
    // Accepted tuning values go into every component of the shipped scenes.
    for (const ContentLibrary::SceneFile& scene : content.scenes()) {
        for (SceneObject* root : content.BuildAsTemplates(scene.file, errors))
            Destroy(root);
    }
    return 0;
}

int FuzzPrefsFile(const uint8_t* data, size_t size) {
    // Leftovers of the previous input would make the result depend on the order of runs, and a
    // found input could then not be repeated alone.
    ClearScratch();
    const fs::path dir = ScratchFolder() / "store";
    fs::create_directories(dir);
    WriteFile(dir / FilePrefsStore::kFileName, Text(data, size));
    LogCapture quiet;
    std::map<std::string, std::string> values;
    {
        // The block closes the first store before the second opens the same folder, so the second
        // can learn the values only from the disk.
        FilePrefsStore store(dir);
        for (const std::string& key : store.Keys())
            values[key] = *store.GetString(key);
        if (!store.Flush())
            Broken("the store cannot write over what it read");
    }
    // Whatever the store took from the file, it keeps, to the byte.
    FilePrefsStore again(dir);
    std::map<std::string, std::string> reread;
    for (const std::string& key : again.Keys())
        reread[key] = *again.GetString(key);
    // Comparing whole maps catches lost, added and changed entries, whatever order the keys come
    // in.
    if (reread != values)
        Broken("the values read do not survive a flush and a reopen");
    return 0;
}

int FuzzInputScript(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The frame times of the command line's range, and a common one.
    static constexpr double kFrameTimes[] = {1.0 / 60.0, 0.0001, 1.0, 0.05};
    // The remainder keeps any byte in range: 6 % 4 is 2, which gives one-second frames.
    const double frameTime = kFrameTimes[data[0] % std::size(kFrameTimes)];
    const std::string_view text = Text(data + 1, size - 1);
    std::string why;
    const std::optional<InputScript> script = InputScript::Parse(text, &why);
    if (!script) {
        // Refusals must have the form "line", a place, a colon and a reason.
        if (!why.starts_with("line ") || why.find(": ") == std::string::npos)
            Broken("a refused script names no line or says nothing");
        return 0;
    }
    // Played as a run of at most a few hundred frames would play it, joystick and all.
    constexpr int64_t kRunFrames = 400;
    const int64_t last = script->LastFrame(frameTime);
    if (last < 0)
        Broken("a script ends before it starts");
    LogCapture quiet;
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    engine.SetBuildList(
        {{"Stick", [] { SceneObject::Create("Stick").AddComponent<VirtualJoystick>(); }}});
    engine.LoadScene(0);
    // The whole input is queued before the first frame runs, with the frame limit passed along so
    // a script reaching far ahead stays cheap.
    script->Feed(platform.input, frameTime, {540, 960}, kRunFrames);
    // Proportional to the commands, never to the frames they span.
    if (platform.input.queuedEvents() > 3 * script->commandCount())
        Broken("a script queued more than its commands make");
    // A script ending at frame 150 runs 150 frames; one ending at 10,000 runs 400. The minimum
    // also makes the cast to int harmless for huge frame numbers.
    engine.RunFrames(static_cast<int>(std::min(last, kRunFrames)), frameTime);
    // Only a script that was played to its end must leave the queue empty; one cut off at 400 may
    // have input left.
    if (last <= kRunFrames && platform.input.queuedEvents() != 0)
        Broken("a script still has input queued after its last frame");
    return 0;
}

int FuzzReplay(const uint8_t* data, size_t size) {
    std::string why;
    const std::optional<Replay> replay = Replay::Parse(Text(data, size), &why);
    if (!replay) {
        if (!why.starts_with("line ") || why.find(": ") == std::string::npos)
            Broken("a refused replay names no line or says nothing");
        return 0;
    }
    if (replay->frames() > InputScript::kMaxFrames)
        Broken("a replay runs longer than any run may");
    constexpr int64_t kRunFrames = 300;
    LogCapture quiet;
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    engine.SetBuildList(
        {{"Stick", [] { SceneObject::Create("Stick").AddComponent<VirtualJoystick>(); }}});
    auto& recorder = engine.AddService<ReplayRecorder>(replay->header(), 1u << 16);
    // The result is dereferenced at once, so the headless platform must be installed before this
    // line. Attaching before the replay is fed lets the recorder see the run from its start.
    recorder.Attach(*engine.GetService<InputService>());
    engine.LoadScene(0);
    replay->inputs().Feed(platform.input, replay->header().frameTime, {540, 960},
                          std::min(replay->frames(), kRunFrames));
    // Uses the same bound as the feed above: 1,000 recorded frames play as 300. With zero frames
    // the loop is skipped, and the recorder's text must still parse.
    for (int64_t f = 0; f < std::min(replay->frames(), kRunFrames); ++f) {
        // Called before each step, so the input handled in that step comes after its frame has
        // begun in the recording.
        recorder.BeginFrame();
        engine.Step(replay->header().frameTime);
    }
    // What the recorder writes of any run, it reads.
    if (!Replay::Parse(recorder.Text(), &why)) {
        // Printed separately because Broken takes only a fixed text, and the parser's reason is
        // what shows which recorded line failed.
        std::fprintf(stderr, "%s\n", why.c_str());
        Broken("a recorded replay cannot be read back");
    }
    return 0;
}
