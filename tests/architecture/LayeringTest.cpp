// The one hard rule of the code base: game code sees the platform only through src/platform
// headers, and those headers do not expose the libraries behind the backends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One #include directive and where it stands, so that a failed check can point at the exact line.
struct Include {
    std::string file;
    // Counts from 1, as editors do.
    int line;
    std::string target;  // as written, with its brackets or quotes
};

// `<x>` or `"x"` of an #include line, brackets or quotes kept.
std::optional<std::string> IncludeTarget(const std::string& line) {
    // Blanks are skipped before the # and again after it, so an indented directive or one written
    // "#  include <x>" is still recognised.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return std::nullopt;
    // The search starts after the seven letters of "include". An include that names a macro has
    // neither bracket nor quote and yields nothing.
    i = line.find_first_of("<\"", i + 7);
    if (i == std::string::npos)
        return std::nullopt;
    const size_t end = line.find(line[i] == '<' ? '>' : '"', i + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(i, end - i + 1);
}

// Collects the includes of .h files, and of .cpp files too unless headersOnly is set. A folder
// that does not exist gives an empty list, so a listed folder can be absent without failing the
// rule.
std::vector<Include> IncludesUnder(const fs::path& dir, bool headersOnly, bool recursive) {
    std::vector<Include> out;
    auto scan = [&](const fs::path& p) {
        const auto ext = p.extension();
        if (ext != ".h" && (headersOnly || ext != ".cpp"))
            return;
        std::ifstream in(p);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            if (auto target = IncludeTarget(text))
                out.push_back({p.string(), n, *target});
        }
    };
    // The directory iterators throw on a missing path, so this has to come first.
    if (!fs::exists(dir))
        return out;
    if (recursive) {
        for (const auto& e : fs::recursive_directory_iterator(dir))
            scan(e.path());
    } else {
        for (const auto& e : fs::directory_iterator(dir))
            scan(e.path());
    }
    return out;
}

bool StartsWithAny(const std::string& s, const std::vector<std::string>& prefixes) {
    for (const auto& p : prefixes) {
        // rfind with position 0 can only match at the very start, which makes it a prefix test.
        if (s.rfind(p, 0) == 0)
            return true;
    }
    return false;
}

const std::vector<std::string> kBackendLibraries = {
    "<SDL", "<epoxy", "<GL", "<bt", "<Bullet", "<bullet", "<openssl", "<pugixml", "<stb",
    "<emscripten"};

// The folders of the game, one a subsystem; everything under src/ but the platform.
const std::vector<std::string> kGameFolders = {"events/", "game/",     "levels/",     "rails/",
                                               "crew/",   "cart/",     "input/",      "camera/",
                                               "ui/",     "feedback/", "playground/", "world/"};

// The platform headers game code may include: the interface headers at the top of src/platform
// and the platform code of our own below it. Backends (headless, sdl, web, bullet, file,
// openssl, xml) and the replay tools built on the headless backend are not among them.
bool IsPlatformInterface(const std::string& quoted) {
    const std::string prefix = "\"platform/";
    if (quoted.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = quoted.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return true;
    const std::string folder = rest.substr(0, slash);
    for (const char* own : {"audio", "content", "render", "tween", "ui"}) {
        if (folder == own)
            return true;
    }
    return false;
}

TEST(Layering, GameCodeIncludesOnlyPlatformInterfacesGameAndStandardHeaders) {
    const fs::path src = fs::path(TRACKLAYER_SOURCE_DIR) / "src";
    std::vector<std::string> quoted;
    for (const auto& g : kGameFolders)
        quoted.push_back("\"" + g);
    std::vector<std::string> libraries = kBackendLibraries;
    for (const char* extra : {"<glm", "<fmt", "<nlohmann"})
        libraries.push_back(extra);

    for (const auto& folder : kGameFolders) {
        for (const Include& inc : IncludesUnder(src / folder, false, true)) {
            const bool ok = inc.target[0] == '"'
                                ? IsPlatformInterface(inc.target) || StartsWithAny(inc.target, quoted)
                                : !StartsWithAny(inc.target, libraries);
            EXPECT_TRUE(ok) << inc.file << ":" << inc.line << " includes " << inc.target;
        }
    }
}

// Every folder under src/ is either the platform or a game folder the test above reads: a new
// subsystem folder cannot slip past the rule by not being listed.
TEST(Layering, EveryFolderUnderSrcIsThePlatformOrAGameFolder) {
    const fs::path src = fs::path(TRACKLAYER_SOURCE_DIR) / "src";
    for (const auto& e : fs::directory_iterator(src)) {
        if (!e.is_directory())
            continue;
        const std::string name = e.path().filename().string() + "/";
        const bool known =
            name == "platform/" ||
            std::find(kGameFolders.begin(), kGameFolders.end(), name) != kGameFolders.end();
        EXPECT_TRUE(known) << "src/" << name << " is neither the platform nor a game folder";
    }
}

// The rule's own check: it tells an interface header from a backend's.
TEST(Layering, ThePlatformRuleTellsInterfacesFromBackends) {
    struct Case {
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"\"platform/SceneGraph.h\"", true},       {"\"platform/ui/Button.h\"", true},
        {"\"platform/tween/Ease.h\"", true},       {"\"platform/content/ContentLibrary.h\"", true},
        {"\"platform/headless/HeadlessInput.h\"", false},
        {"\"platform/bullet/PhysicsWorld.h\"", false},
        {"\"platform/sdl/SdlPlatform.h\"", false}, {"\"platform/replay/Replay.h\"", false},
        {"\"platform/web/WebPrefsStore.h\"", false}, {"\"crew/RailGatherer.h\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformInterface(c.include), c.allowed) << c.include;
}

TEST(Layering, PlatformInterfaceHeadersHideTheBackendLibraries) {
    const fs::path platform = fs::path(TRACKLAYER_SOURCE_DIR) / "src" / "platform";
    // Not recursive: only headers directly in src/platform and those below the four subfolders
    // named next are held to this rule.
    std::vector<Include> includes = IncludesUnder(platform, true, false);
    for (const char* sub : {"ui", "content", "audio", "headless"}) {
        auto more = IncludesUnder(platform / sub, true, true);
        includes.insert(includes.end(), more.begin(), more.end());
    }
    for (const Include& inc : includes) {
        EXPECT_FALSE(StartsWithAny(inc.target, kBackendLibraries))
            << inc.file << ":" << inc.line << " includes " << inc.target;
    }
}

}  // namespace
