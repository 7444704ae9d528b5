// The one hard rule of the code base: game code sees the platform only through src/platform
// headers, and those headers do not expose the libraries behind the backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;
    int line;
    std::string target;  // as written, with its brackets or quotes
};

// `<x>` or `"x"` of an #include line, brackets or quotes kept.
std::optional<std::string> IncludeTarget(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return std::nullopt;
    i = line.find_first_of("<\"", i + 7);
    if (i == std::string::npos)
        return std::nullopt;
    const size_t end = line.find(line[i] == '<' ? '>' : '"', i + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(i, end - i + 1);
}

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
        if (s.rfind(p, 0) == 0)
            return true;
    }
    return false;
}

const std::vector<std::string> kBackendLibraries = {
    "<SDL", "<epoxy", "<GL", "<bt", "<Bullet", "<bullet", "<openssl", "<pugixml", "<stb",
    "<emscripten"};

TEST(Layering, GameCodeIncludesOnlyPlatformGameAndStandardHeaders) {
    const fs::path src = fs::path(TRACKLAYER_SOURCE_DIR) / "src";
    const std::vector<std::string> gameFolders = {"events/", "game/",    "levels/", "rails/",
                                                  "crew/",   "cart/",    "input/",  "camera/",
                                                  "ui/",     "feedback/"};
    std::vector<std::string> quoted = {"\"platform/"};
    for (const auto& g : gameFolders)
        quoted.push_back("\"" + g);
    std::vector<std::string> libraries = kBackendLibraries;
    for (const char* extra : {"<glm", "<fmt", "<nlohmann"})
        libraries.push_back(extra);

    for (const auto& folder : gameFolders) {
        for (const Include& inc : IncludesUnder(src / folder, false, true)) {
            const bool ok = inc.target[0] == '"' ? StartsWithAny(inc.target, quoted)
                                                 : !StartsWithAny(inc.target, libraries);
            EXPECT_TRUE(ok) << inc.file << ":" << inc.line << " includes " << inc.target;
        }
    }
}

TEST(Layering, PlatformInterfaceHeadersHideTheBackendLibraries) {
    const fs::path platform = fs::path(TRACKLAYER_SOURCE_DIR) / "src" / "platform";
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
