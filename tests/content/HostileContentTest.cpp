// Content written to break the loader: very deep values and hierarchies, numbers too large for
// the physics, counts that would eat the machine, files outside the content folder. Each is refused
// with an error naming the file, the object path and the field, by the loader, by `check` and by
// the game alike, and none of them hangs (the commands run under a watchdog far above their real
// cost).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

namespace fs = std::filesystem;

namespace {

// Joins `times` copies of `text`; zero gives an empty string. A negative count must not come in:
// cast to size_t it becomes a huge reserve.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// An object path of `depth` objects named A.
std::string PathOfAs(int depth) {
    // The first A is there from the start, so the loop adds depth - 1 more: a depth of 3 gives
    // "A/A/A".
    std::string path = "A";
    for (int i = 1; i < depth; ++i)
        path += "/A";
    return path;
}

// `depth` objects named A, each the only child of the one before.
std::string NestedObjects(int depth) {
    // Every object but the innermost opens a children list, so a depth of 3 writes two openers,
    // the innermost object and two closers. `depth` must be at least 1, since Repeat gets depth -
    // 1. In JSON terms n objects take 2n - 1 levels, which decides whether the parser's limit or
    // the object limit is met first.
    return Repeat(R"({"name": "A", "children": [)", depth - 1) + R"({"name": "A"})" +
           Repeat("]}", depth - 1);
}

// A scene with one Track whose mesh follows a straight path. The SplinePath comes first, so errors
// about the mesh name components[1]. Both numbers go in unchecked, which lets a case push either
// one, or their product, past a limit.
std::string PathMeshScene(int count, int rings) {
    return R"({"objects": [{"name": "Track", "components": [
        {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 10]]},
        {"type": "PathMesh", "channels": [{"count": )" +
           std::to_string(count) + R"(, "ringsPerRepetition": )" + std::to_string(rings) +
           R"(, "profile": [{"points": [[0, 0], [1, 0]]}]}]}]}]})";
}

// One row of the table: how to spoil the content folder, and the error that must come of it. The
// test compares file, object path and field exactly, while `message` need only be a part of the
// error's text.
struct HostileCase {
    std::string name;
    // Writes the hostile files into a content folder that holds build.json (one scene,
    // scenes/main.json), settings.json and an empty prefabs/.
    std::function<void(const fs::path& content)> write;
    std::string file;  // relative to the content folder
    // Empty here or in `field` means the error must carry none, as when a file fails to parse
    // before it has objects to name.
    std::string objectPath;
    std::string field;
    std::string message;
};

// Makes missing parent folders and replaces a file that is already there.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps newlines as written. The stream is a temporary, so the file is flushed and
    // closed when the statement ends, before the loader or a command reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// The lambdas that need `outside` capture it by copy, so the returned cases don't depend on the
// argument staying alive.
std::vector<HostileCase> Cases(const fs::path& outside) {
    return {
        {"a position nested 200 lists deep",
         [](const fs::path& c) {
             // With the root, the objects list and the object around them, the 200 lists reach
             // level 203. That is under the parser's 256, so the refusal has to come from reading
             // the Vec3.
             WriteFile(c / "scenes/main.json", R"({"objects": [{"name": "A", "position": )" +
                                                   Repeat("[", 200) + Repeat("]", 200) + "}]}");
         },
         "scenes/main.json", "A", "position", "expected a Vec3 as a list of 3 numbers, got [[[[[["},
        {"a component field nested 200 lists deep",
         [](const fs::path& c) {
             // The lists start at level 8 and end at 207, so the file still parses and the field's
             // own limit of 16 levels must catch them.
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
                           {"type": "SplinePath", "points": )" +
                           Repeat("[", 200) + Repeat("]", 200) + "}]}]}]}");
         },
         "scenes/main.json", "A/B", "components[0].SplinePath.points",
         "nests lists and objects deeper than 16 levels"},
        {"a comment nested 200,000 lists deep, then another key",
         [](const fs::path& c) {
             WriteFile(c / "scenes/main.json",
                       "{\"//\": \"[[\",\n \"//x\": " + Repeat("[", 200'000) +
                           Repeat("]", 200'000) + R"(, "objects": []})");
         },
         "scenes/main.json", "", "",
         "line 2, column 264: lists and objects nest deeper than 256 levels"},
        {"a number no double holds",
         [](const fs::path& c) {
             WriteFile(c / "scenes/main.json",
                       "{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, -2.5e400, 0]}]}");
         },
         "scenes/main.json", "", "",
         "not valid JSON: line 2, column 33: number overflow parsing '-2.5e400'"},
        {"an object placed 1e38 m away",
         [](const fs::path& c) {
             // 1e38 still fits a float, so a test for infinity would let it through; only a range
             // limit refuses it.
             WriteFile(c / "scenes/main.json", R"({"objects": [{"name": "Crate",
                 "position": [1e38, 0, 0], "components": [{"type": "BoxCollider"}]}]})");
         },
         "scenes/main.json", "Crate", "position",
         "1e+38 is outside [-100000, 100000], the limit for a position (m)"},
        {"a rival walking at 1e30 m/s",
         [](const fs::path& c) {
             WriteFile(c / "scenes/main.json", R"({"objects": [{"name": "Rival", "components": [
                 {"type": "AIRailGatherer", "railsParent": "Rival", "speed": 1e30}]}]})");
         },
         "scenes/main.json", "Rival", "components[0].AIRailGatherer.speed",
         "1e+30 is outside [-10000, 10000], the limit for a speed (per second)"},
        {"children nested 100 deep",
         [](const fs::path& c) {
             // 100 objects take 199 levels, 201 with the root and the objects list, so the parser
             // accepts them. The error then names the 64th object, the deepest allowed, because
             // its children are what go too far.
             WriteFile(c / "scenes/main.json", R"({"objects": [)" + NestedObjects(100) + "]}");
         },
         "scenes/main.json", PathOfAs(64), "children", "objects nest deeper than 64 levels"},
        {"children nested 10,000 deep",
         [](const fs::path& c) {
             // The same shape now needs 20,001 levels, so parsing itself stops and the error has
             // no object path.
             WriteFile(c / "scenes/main.json", R"({"objects": [)" + NestedObjects(10'000) + "]}");
         },
         "scenes/main.json", "", "", "lists and objects nest deeper than 256 levels"},
        {"a prefab copy that would nest too deep",
         [](const fs::path& c) {
             // Neither file is too deep alone: the prefab has 40 levels and the scene 30. The
             // prefab's root takes T's place under 29 parents, giving 29 + 40 = 69.
             WriteFile(c / "prefabs/tower.json", R"({"root": )" + NestedObjects(40) + "}");
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [)" + Repeat(R"({"name": "A", "children": [)", 29) +
                           R"({"name": "T", "prefab": "prefabs/tower.json"})" + Repeat("]}", 29) +
                           "]}");
         },
         "scenes/main.json", PathOfAs(29) + "/T", "prefab",
         "the copy would nest objects 69 levels deep; at most 64"},
        {"a path mesh repeating 2,000,000 times",
         [](const fs::path& c) { WriteFile(c / "scenes/main.json", PathMeshScene(2'000'000, 4)); },
         "scenes/main.json", "Track", "components[1].PathMesh.channels[0].count",
         "2000000 is above the maximum 10000"},
        {"a path mesh repeating 100,000,000 times",
         [](const fs::path& c) {
             WriteFile(c / "scenes/main.json", PathMeshScene(100'000'000, 4));
         },
         "scenes/main.json", "Track", "components[1].PathMesh.channels[0].count",
         "100000000 is above the maximum 10000"},
        {"a path mesh whose counts multiply past its vertex budget",
         [](const fs::path& c) { WriteFile(c / "scenes/main.json", PathMeshScene(10'000, 256)); },
         "scenes/main.json", "Track", "PathMesh.channels", "vertices; at most 500000"},
        {"a spline sampled past its budget",
         [](const fs::path& c) {
             // About 4,000 segments at 1,024 samples each come to some 4 million samples, far over
             // 262,144. The first point goes in without a leading comma.
             std::string points;
             for (int i = 0; i < 4'000; ++i)
                 points += (i ? ", [" : "[") + std::to_string(i) + ", 0, 0]";
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [{"name": "S", "components": [{"type": "SplinePath",
                           "samplesPerSegment": 1024, "points": [)" +
                           points + "]}]}]}");
         },
         "scenes/main.json", "S", "SplinePath.samplesPerSegment", "samples; at most 262144"},
        {"more than 100,000 objects through prefab copies",
         [](const fs::path& c) {
             // 1,000 objects: the root, 998 children with a trailing comma and a last one without,
             // which keeps the list valid JSON.
             WriteFile(c / "prefabs/wide.json", R"({"root": {"name": "W", "children": [)" +
                                                    Repeat(R"({"name": "x"},)", 998) +
                                                    R"({"name": "x"}]}})");
             // The first 100 copies make exactly 100,000 objects, which is still allowed. The copy
             // named Last crosses the limit, so the error has a path of its own to point at.
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [)" + Repeat(R"({"prefab": "prefabs/wide.json"},)", 100) +
                           R"({"name": "Last", "prefab": "prefabs/wide.json"}]})");
         },
         "scenes/main.json", "Last", "prefab", "more than 100000 objects in one file"},
        {"a prefab outside the content folder",
         [](const fs::path& c) {
             // No file exists at this place, so the expected message also shows that the location
             // is judged before a missing file is reported.
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [{"name": "A", "prefab": "../outside.json"}]})");
         },
         "scenes/main.json", "A", "prefab", "'../outside.json' lies outside the content folder"},
        {"a prefab named by an absolute path",
         [outside](const fs::path& c) {
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [{"name": "A", "prefab": ")" + outside.string() + R"("}]})");
         },
         "scenes/main.json", "A", "prefab", "lies outside the content folder"},
        {"a prefab link that leads outside",
         [outside](const fs::path& c) {
             // The path as written stays inside the folder; only following the link shows where it
             // leads.
             fs::create_directories(c / "prefabs");
             fs::create_symlink(outside, c / "prefabs/link.json");
             WriteFile(c / "scenes/main.json", R"({"objects": [{"name": "A", "children": [
                 {"name": "B", "prefab": "prefabs/link.json"}]}]})");
         },
         "scenes/main.json", "A/B", "prefab",
         "'prefabs/link.json' leads to " + outside.string() + ", outside the content folder"},
        {"a link in prefabs/ that nothing uses",
         [outside](const fs::path& c) {
             // No scene names this link, so it is found only if the check goes through the
             // folder's files as well as the references.
             fs::create_directories(c / "prefabs");
             fs::create_symlink(outside, c / "prefabs/unused.json");
         },
         "prefabs/unused.json", "", "", "outside the content folder"},
        {"a scene link that leads outside",
         [outside](const fs::path& c) {
             // create_symlink fails on a path that exists, so the scene goes first. The error
             // belongs to build.json, whose scenes[0] names the file.
             fs::remove(c / "scenes/main.json");
             fs::create_symlink(outside, c / "scenes/main.json");
         },
         "build.json", "", "scenes[0]",
         "'scenes/main.json' leads to " + outside.string() + ", outside the content folder"},
        {"a scene folder link that leads outside",
         [outside](const fs::path& c) {
             fs::remove_all(c / "scenes");
             fs::create_symlink(outside.parent_path(), c / "scenes");
             // Puts a main.json behind the link, so scenes/main.json does exist and the refusal
             // can't be for a missing file.
             fs::copy_file(c / "build.json", outside.parent_path() / "main.json",
                           fs::copy_options::overwrite_existing);
         },
         "build.json", "", "scenes[0]", "outside the content folder"},
        {"a content file larger than 16 MiB",
         [](const fs::path& c) {
             // 17 << 20 is 17,825,792 bytes against a limit of 16,777,216. The JSON is otherwise
             // valid, so size is the only fault.
             WriteFile(c / "scenes/main.json",
                       R"({"objects": [], "//": ")" + std::string(17 << 20, 'x') + R"("})");
         },
         "scenes/main.json", "", "", "larger than 16 MiB"},
    };
}

class HostileContent : public ::testing::Test {
protected:
    HostileContent() {
        content = scratch.path() / "content";
        outside = scratch.path() / "elsewhere" / "outside.json";
        // Having both a root and an objects list, this file has the shape of a prefab and of a
        // scene, so its place is the reason to refuse it. The name Stolen marks its content for
        // the dump test.
        WriteFile(outside, R"({"root": {"name": "Stolen"}, "objects": []})");
    }

    // Resets the folder to small, valid content, so a case shows its own fault and nothing left by
    // the one before. remove_all deletes links without following them, so the files in elsewhere/
    // survive.
    void WriteBase() {
        fs::remove_all(content);
        WriteFile(content / "build.json",
                  R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}],
                      "settings": "settings.json"})");
        fs::copy_file(fs::path(TRACKLAYER_SOURCE_DIR) / "content" / "settings.json",
                      content / "settings.json");
        WriteFile(content / "scenes/main.json", R"({"objects": []})");
        fs::create_directories(content / "prefabs");
    }

    TempDir scratch;
    fs::path content;
    fs::path outside;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(HostileContent, EachFaultIsRefusedWithFileObjectPathAndField) {
    for (const HostileCase& c : Cases(outside)) {
        SCOPED_TRACE(c.name);
        WriteBase();
        c.write(content);
        // Error files are compared as whole strings, so the path is put in normal form first.
        const std::string file = (content / c.file).lexically_normal().string();

        // The loader, as `check` runs it.
        std::vector<ContentError> errors;
        {
            // The block ends the engine's life before the commands run; the errors are kept
            // outside it.
            ComponentRegistry registry = ComponentRegistry::Default();
            AddGameComponentTypes(registry);
            Engine engine;
            errors = InstallContent(engine, content.string(), registry).CheckAll();
        }
        // Must stop the test here, because the messages below read errors[0].
        ASSERT_FALSE(errors.empty());
        bool found = false;
        for (const ContentError& e : errors) {
            found = found || (e.file == file && e.objectPath == c.objectPath &&
                              e.field == c.field && Has(e.message, c.message));
        }
        EXPECT_TRUE(found) << "first of " << errors.size() << ": " << errors[0].ToString();
        // One fault must not set off a long trail of follow-up errors.
        EXPECT_LE(errors.size(), 4u) << errors[0].ToString();

        // The command and the game refuse it alike, with the same line, and neither hangs.
        const std::string expected = file + ": " +
                                     (c.objectPath.empty() ? "" : c.objectPath + ": ") +
                                     (c.field.empty() ? "" : c.field + ": ");
        // Both commands get the same folder. The game's saved data goes to the scratch folder,
        // away from the real one.
        for (const std::string& command :
             {"check " + content.string(), "sim --frames 1 --data-dir " +
                                               (scratch.path() / "data").string() + " --content " +
                                               content.string()}) {
            // When time runs out, `timeout` exits with 124, so a hang fails the check for exit
            // code 1 below.
            const CommandResult r =
                RunShell("timeout 120 " + std::string(TRACKLAYER_BINARY) + " " + command);
            EXPECT_EQ(r.exitCode, 1) << command << "\n" << r.output.substr(0, 2000);
            // Prefix and message are searched for separately, since a case's message may be only
            // the middle of the line.
            EXPECT_TRUE(Has(r.output, expected) && Has(r.output, c.message))
                << command << "\nexpected: " << expected << "\n"
                << r.output.substr(0, 2000);
        }
    }
}

TEST_F(HostileContent, DumpRefusesASceneLinkThatLeadsOutside) {
    WriteBase();
    // build.json doesn't list this scene: dump takes the path straight from its command line, so
    // it needs the same refusal there.
    fs::create_symlink(outside, content / "scenes/stolen.json");
    const CommandResult r = RunTracklayer("dump scenes/stolen.json --content " + content.string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "outside the content folder")) << r.output;
    // The search minds case, so "stolen.json" in the error is no match; only the name inside the
    // linked file would be.
    EXPECT_FALSE(Has(r.output, "Stolen")) << r.output;
}

TEST_F(HostileContent, LinksInsideTheFolderAreFine) {
    WriteBase();
    WriteFile(content / "shared/real.json", R"({"root": {"name": "Real"}})");
    // The counterpart of the link cases: what counts is where a link leads, and this one ends in
    // shared/, within the content folder.
    fs::create_symlink(content / "shared/real.json", content / "prefabs/alias.json");
    WriteFile(content / "scenes/main.json",
              R"({"objects": [{"name": "A", "prefab": "prefabs/alias.json"}]})");
    Engine engine;
    const std::vector<ContentError> errors = InstallContent(engine, content.string()).CheckAll();
    // errors[0] is read only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(errors.empty()) << errors[0].ToString();
}
