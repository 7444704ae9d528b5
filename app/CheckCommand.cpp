// tracklayer check: validates all content. tracklayer dump: prints a scene's objects and values.
#include <cstdio>
#include <string>

#include "ArgParser.h"
#include "BuildList.h"
#include "Commands.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

int RunCheck(const Args& args) {
    ArgParser p("check", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer check [DIR | --content DIR] [--data-dir DIR]\n"
            "\n"
            "Validates the content folder DIR (default ./content, else the source tree's): the\n"
            "build list, the settings, every scene, every prefab and the tuning file. Prints "
            "every\n"
            "error, each naming the file, the object path and the field, and exits with 1 if "
            "there\n"
            "are any. --data-dir is accepted as by every command; check never touches the saved\n"
            "progress.\n");
        return 0;
    }
    const auto contentOption = p.Value("--content");
    p.Value("--data-dir");
    const auto rest = p.Rest();
    if (rest.size() + (contentOption ? 1 : 0) > 1)
        p.Fail("give at most one content folder");
    for (auto arg : rest)
        p.Flag(arg);
    if (!p.Ok())
        return 2;
    const std::string directory = contentOption  ? std::string(*contentOption)
                                  : rest.empty() ? DefaultContentDirectory()
                                                 : std::string(rest[0]);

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
void DumpObject(const SceneObject& o, int depth, const ComponentRegistry& registry) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const Vec3 p = o.localPosition();
    const Vec3 r = o.localEulerAngles();
    const Vec3 s = o.localScale();
    std::printf("%s%s  [tag %s, layer %d%s] pos (%g, %g, %g) rot (%g, %g, %g) scale (%g, %g, %g)\n",
                indent.c_str(), o.name().c_str(), o.tag().c_str(), o.layer(),
                o.activeSelf() ? "" : ", inactive", p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    for (const auto& c : o.components()) {
        std::printf("%s  - %.*s%s %s\n", indent.c_str(), static_cast<int>(c->TypeName().size()),
                    c->TypeName().data(), c->enabled() ? "" : " (disabled)",
                    DumpComponentFields(*c, registry).c_str());
    }
    for (const SceneObject* child : o.children())
        DumpObject(*child, depth + 1, registry);
}
}  // namespace

int RunDump(const Args& args) {
    ArgParser p("dump", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer dump SCENE [--content DIR] [--data-dir DIR]\n"
            "\n"
            "Loads a scene (its file relative to the content folder, its name or its build\n"
            "index) without running it and prints its objects, components and field values.\n"
            "--data-dir is accepted as by every command; dump never touches the saved progress.\n");
        return 0;
    }
    const auto contentOption = p.Value("--content");
    p.Value("--data-dir");
    const auto rest = p.Rest();
    if (rest.size() != 1)
        p.Fail("name one scene");
    for (auto arg : rest)
        p.Flag(arg);
    if (!p.Ok())
        return 2;
    const std::string directory =
        contentOption ? std::string(*contentOption) : DefaultContentDirectory();

    Engine engine;
    ContentLibrary& content = InstallContent(engine, directory, GameComponentRegistry());
    std::string file(rest[0]);
    for (size_t i = 0; i < content.scenes().size(); ++i) {
        const auto& scene = content.scenes()[i];
        if (scene.name == file || std::to_string(i) == file)
            file = scene.file;
    }
    std::vector<ContentError> errors;
    const std::vector<SceneObject*> roots = content.BuildAsTemplates(file, errors);
    for (const SceneObject* root : roots)
        DumpObject(*root, 0, content.registry());
    if (!errors.empty()) {
        PrintContentErrors(errors);
        return 1;
    }
    return 0;
}
