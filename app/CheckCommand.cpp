// tracklayer check: validates all content. tracklayer dump: prints a scene's objects and values.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Saves.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

namespace {
// The table is a function-local static, built on the first call and kept until the program ends,
// which matters because CommandLine stores a reference to it. DIR only has to be an existing
// folder, whereas a folder given with --content must also hold build.json and settings.json to
// pass the command line.
const CommandTable& CheckTable() {
    static const CommandTable table{
        "check",
        "Validates the content folder DIR (default ./content, else the source tree's): the\n"
        "build list, the settings, every scene, every prefab and the tuning file. Prints every\n"
        "error, each naming the file, the object path and the field, and exits with 1 if there\n"
        "are any.",
        {
            ContentOption(),
            DataDirOption("accepted as by every command; check never touches the saved\n"
                          "progress"),
        },
        {},
        {{"DIR", ValueKind::ExistingFolder, "the content folder (the same as --content DIR)",
          false}},
    };
    return table;
}

// SCENE is required and of kind Text, so once reading succeeds RunDump can count on one operand
// that is not empty.
const CommandTable& DumpTable() {
    static const CommandTable table{
        "dump",
        "Loads a scene without running it and prints its objects, components and field values.",
        {
            ContentOption(),
            DataDirOption("accepted as by every command; dump never touches the saved progress"),
        },
        {},
        {{"SCENE", ValueKind::Text,
          "the scene's build index, its build-list name (in any case) or its file\n"
          "relative to the content folder (scenes/showcase.json)",
          true}},
    };
    return table;
}
}  // namespace

// Returns 0 when the content is valid, 1 when it has errors and 2 when the command line is
// refused.
int RunCheck(const Args& args) {
    CommandLine line(CheckTable(), args);
    if (line.done())
        return line.exitCode();
    // The table cannot say that two ways of naming the folder exclude each other, so this is
    // checked after reading, and Fail supplies the message and the status.
    if (!line.operands().empty() && line.Has("--content"))
        return line.Fail("give the content folder once: DIR or --content DIR");
    const std::string directory =
        line.operands().empty() ? ContentDirectory(line) : line.operands()[0];

    Engine engine;
    ContentLibrary& content = InstallContent(engine, directory, GameComponentRegistry());
    const std::vector<ContentError> errors = content.CheckAll();
    if (!errors.empty()) {
        PrintContentErrors(errors);
        return 1;
    }
    std::printf("check: %s is valid (%zu scene%s)\n", directory.c_str(), content.scenes().size(),
                content.scenes().size() == 1 ? "" : "s");
    return 0;
}

namespace {
// Prints an object, then its components, then its children by recursion, so parents come before
// their descendants. Each depth indents by two spaces: at depth 1 the object starts in column 2,
// and its components follow in column 4 behind a dash, level with the names of its children.
void DumpObject(const SceneObject& o, int depth, const ComponentRegistry& registry) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const Vec3 p = o.localPosition();
    const Vec3 r = o.localEulerAngles();
    const Vec3 s = o.localScale();
    std::printf("%s%s  [tag %s, layer %d%s] pos (%g, %g, %g) rot (%g, %g, %g) scale (%g, %g, %g)\n",
                indent.c_str(), o.name().c_str(), o.tag().c_str(), o.layer(),
                o.activeSelf() ? "" : ", inactive", p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    for (const auto& c : o.components()) {
        // The type name is printed by its length (%.*s), so it need not end in a null character;
        // the precision argument must be an int, hence the cast.
        std::printf("%s  - %.*s%s %s\n", indent.c_str(), static_cast<int>(c->TypeName().size()),
                    c->TypeName().data(), c->enabled() ? "" : " (disabled)",
                    DumpComponentFields(*c, registry).c_str());
    }
    for (const SceneObject* child : o.children())
        DumpObject(*child, depth + 1, registry);
}
}  // namespace

namespace {
// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lists the scenes for error messages in build order, for instance: 0 "menu", 1 "race".
std::string SceneList(const std::vector<ContentLibrary::SceneFile>& scenes) {
    std::string text;
    for (size_t i = 0; i < scenes.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(i) + " \"" + scenes[i].name + "\"";
    return text;
}

// The file of the scene SCENE names: a build index, a build-list name (exact, else in any case
// when only one matches) or a file of the content folder. Empty, with `why`, when it names none.
std::string FindSceneFile(const ContentLibrary& content, const std::string& scene,
                          std::string& why) {
    const auto& scenes = content.scenes();
    const std::string known = "the build has " + std::to_string(scenes.size()) + " scene" +
                              (scenes.size() == 1 ? "" : "s") + ": " + SceneList(scenes);
    // A text made of digits is taken as a build index and nothing else; it is never tried as a
    // name or a file. all_of is also true for an empty text, so the caller must not pass one.
    if (std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Nine digits give at most 999999999, which fits any unsigned long, so std::stoul cannot
        // throw here. A longer number becomes nullopt and is reported like any index past the end.
        const std::optional<size_t> index =
            scene.size() <= 9 ? std::optional<size_t>(std::stoul(scene)) : std::nullopt;
        if (index && *index < scenes.size())
            return scenes[*index].file;
        why = "no scene with build index " + scene + "; " + known;
        return {};
    }
    // Exact names are tried over the whole list first, so that "Race" and "race" can both be
    // reached when the build has the two.
    for (const auto& s : scenes) {
        if (s.name == scene)
            return s.file;
    }
    // Collects all matches instead of stopping at the first, since a second one makes the name
    // ambiguous and must be reported.
    std::vector<const ContentLibrary::SceneFile*> alike;
    for (const auto& s : scenes) {
        if (Lower(s.name) == Lower(scene))
            alike.push_back(&s);
    }
    if (alike.size() == 1)
        return alike[0]->file;
    if (alike.size() > 1) {
        why = "'" + scene + "' names " + std::to_string(alike.size()) +
              " scenes that differ only in case; give the exact name or the build index (" + known +
              ")";
        return {};
    }
    namespace fs = std::filesystem;
    // With an error_code the file tests return false on a file system error instead of throwing.
    std::error_code ec;
    // Only a relative path is joined here: joining an absolute one would drop the content folder
    // and test the path alone.
    if (fs::path(scene).is_relative() &&
        fs::is_regular_file(fs::path(content.directory()) / scene, ec))
        return scene;
    // A path from here (content/scenes/race1.json) names the same file when it lies in the
    // content folder.
    if (fs::is_regular_file(scene, ec)) {
        // Both paths are made canonical first because lexically_relative compares text only. With
        // the root /g/content, content/scenes/race1.json seen from /g becomes scenes/race1.json,
        // while /g/other.json becomes ../other.json and is refused for its leading "..".
        const fs::path root = fs::weakly_canonical(content.directory(), ec);
        const fs::path inside = fs::weakly_canonical(scene, ec).lexically_relative(root);
        if (!ec && !inside.empty() && *inside.begin() != "..")
            return inside.generic_string();
        why = "'" + scene + "' is not a file of the content folder " + content.directory();
        return {};
    }
    why = "no scene named '" + scene + "' and no file " + content.DisplayPath(scene) + "; " + known;
    return {};
}
}  // namespace

// Returns 0 after a dump without errors, 1 when the content has errors and 2 when the command line
// is refused or SCENE names no scene.
int RunDump(const Args& args) {
    CommandLine line(DumpTable(), args);
    if (line.done())
        return line.exitCode();
    const std::string directory = ContentDirectory(line);

    Engine engine;
    ContentLibrary& content = InstallContent(engine, directory, GameComponentRegistry());
    // The build list's own errors (a bad tuning file, say) leave the scenes it names usable.
    std::vector<ContentError> errors = content.errors();
    std::string why;
    const std::string file = FindSceneFile(content, line.operands()[0], why);
    // The content errors go first, as a faulty build list may be the reason the scene was not
    // found.
    if (file.empty()) {
        PrintContentErrors(errors);
        return line.Fail(why);
    }
    // The list passed on already holds the build list's errors, so a dump can print its objects
    // and still end with status 1.
    const std::vector<SceneObject*> roots = content.BuildAsTemplates(file, errors);
    for (const SceneObject* root : roots)
        DumpObject(*root, 0, content.registry());
    if (!errors.empty()) {
        PrintContentErrors(errors);
        return 1;
    }
    return 0;
}
