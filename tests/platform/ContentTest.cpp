/*
 * Runs the content loader on small JSON folders and checks either the scene objects it builds or
 * the errors it reports. The fixture writes a build file and a crate prefab into a temporary
 * folder, and each test adds its scene and replaces whatever it needs to differ. Loading tests
 * install the content into the engine, load scene 0 and run one frame before looking at objects;
 * error tests go through Check and compare the returned list. Files have to be in place before the
 * content is installed, because a library reads each one once. The last test needs no fixture: it
 * runs the command line tool on the shipped content and on a damaged copy, and reads exit code and
 * output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ProceduralMesh.h"

namespace fs = std::filesystem;

namespace {

// Counts its lifecycle so tests can see the engine ran it; `link` and `peer` are references.
class Probe : public Component {
    TL_COMPONENT(Probe)
    float speed = 1.0f;
    std::string label;
    Ref<SceneObject> link;
    // In JSON this is the path of an object, and the reference ends up on the Probe that object
    // carries: "Crates/Big" gives Big's Probe. An object without one is an error.
    Ref<Probe> peer;
    // Each path in the JSON list is resolved separately and the order is kept, so stops[0] belongs
    // to the first path.
    std::vector<Ref<SceneObject>> stops;
    // The quoted names are the keys that JSON may use. A key that is not listed, such as "sped",
    // is reported as an unknown field instead of being ignored.
    TL_FIELDS(Probe, t) {
        // Values outside the range are errors, not clamped: 101 and -1 are both rejected in the
        // tests below.
        t.Field("speed", &Probe::speed).Range(0, 100);
        t.Field("label", &Probe::label);
        t.Field("link", &Probe::link);
        t.Field("peer", &Probe::peer);
        t.Field("stops", &Probe::stops);
    }
    // The counters are left out of the field list, so content cannot set them and a value of 1
    // means the hook really ran once.
    int created = 0;
    int firstRuns = 0;

protected:
    void OnCreated() override { ++created; }
    void OnFirstRun() override { ++firstRuns; }
};

// A content folder in a temporary directory, written file by file.
class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        registry = ComponentRegistry::Default();
        registry.Add<Probe>();
        dir = scratch.path();
        // An ofstream does not create missing directories, so both folders must exist before Write
        // puts files in them.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        // The scene named here is not written by the fixture; each test supplies its own
        // scenes/main.json. "Props" stands for layer 7, which the crate uses by name.
        Write("build.json", R"({"scenes": ["scenes/main.json"], "layers": {"Props": 7},
                                "tags": ["Cart"]})");
        // Reference paths inside a prefab start at the prefab's own root name, so "Crate/Lid" is
        // the lid of whichever copy is being built, even when that copy is renamed.
        Write("prefabs/crate.json", R"({"root": {
            "name": "Crate", "layer": "Props",
            "components": [{"type": "Probe", "speed": 2, "label": "crate", "link": "Crate/Lid"}],
            "children": [{"name": "Lid", "position": [0, 1, 0],
                          "components": [{"type": "Probe", "label": "lid", "peer": "Crate"}]}]}})");
    }

    // Replaces the whole file if it exists. The temporary stream closes at the end of the
    // statement, so the text is on disk before the next line runs.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dir / file) << text;
    }

    // Installs the folder as it is now and returns the errors by value, so a caller can keep them
    // after replacing the engine. The check also covers prefabs that no scene uses.
    std::vector<ContentError> Check() {
        ContentLibrary& content = InstallContent(*engine, dir.string(), registry);
        return content.CheckAll();
    }

    // Optional so that a test can replace the engine partway through; in_place builds the first
    // one along with the fixture.
    std::optional<Engine> engine{std::in_place};
    ComponentRegistry registry;
    TempDir scratch;  // unique per process and test, removed afterwards
    fs::path dir;
};

TEST_F(ContentTest, LoadsASceneWithPrefabInstancesAndOverrides) {
    Write("scenes/main.json", R"({
        "//": "comments are ignored",
        "objects": [
            {"name": "Track", "tag": "Cart", "position": [1, 2, 3], "rotation": [0, 90, 0],
             "components": [{"type": "Probe", "speed": 5, "link": "Crates/Big/Lid",
                             "peer": "Crates/Big", "stops": ["Track/End", "Crates"]}],
             "children": [{"name": "End", "active": false}]},
            {"name": "Crates", "children": [
                {"prefab": "prefabs/crate.json", "name": "Big", "scale": [2, 2, 2],
                 "components": {"Probe": {"speed": 9}},
                 "overrides": {"Lid": {"position": [0, 3, 0],
                                       "components": {"Probe": {"label": "big lid"}}}}},
                {"prefab": "prefabs/crate.json"}
            ]}
        ]})");
    ContentLibrary& content = InstallContent(*engine, dir.string(), registry);
    ASSERT_TRUE(content.errors().empty());
    // Capturing starts after the install, so what it collects comes from loading the scene and
    // running the first frame.
    LogCapture capture;
    engine->LoadScene(0);
    engine->RunFrames(1);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(capture.entries().empty()) << capture.lines().front();

    std::map<std::string, SceneObject*> byPath;
    for (SceneObject* o : AllSceneObjects())
        byPath[o->path()] = o;
    // Track, Track/End, Crates, Big and its Lid, Crate and its Lid make seven. The inactive End is
    // counted too, and two objects sharing a path would collapse into one key and lower the
    // number.
    ASSERT_EQ(byPath.size(), 7u);
    SceneObject& trackObject = *byPath.at("Track");
    EXPECT_EQ(trackObject.tag(), "Cart");
    EXPECT_EQ(trackObject.localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(trackObject.localEulerAngles().y, 90.0f, 0.01f);
    EXPECT_FALSE(byPath.at("Track/End")->activeSelf());

    Probe& trackProbe = *trackObject.GetComponent<Probe>();
    EXPECT_FLOAT_EQ(trackProbe.speed, 5);
    // Track comes before Crates in the file, so a reference must also resolve to an object
    // declared later, here one inside a prefab instance.
    EXPECT_EQ(trackProbe.link.get(), byPath.at("Crates/Big/Lid"));
    EXPECT_EQ(trackProbe.peer.get(), byPath.at("Crates/Big")->GetComponent<Probe>());
    ASSERT_EQ(trackProbe.stops.size(), 2u);
    EXPECT_EQ(trackProbe.stops[0].get(), byPath.at("Track/End"));
    EXPECT_EQ(trackProbe.stops[1].get(), byPath.at("Crates"));

    // The instance got its overrides; the prefab's own references point inside each copy.
    SceneObject& big = *byPath.at("Crates/Big");
    Probe& bigProbe = *big.GetComponent<Probe>();
    EXPECT_FLOAT_EQ(bigProbe.speed, 9);
    // The override named only speed, so the label still comes from the prefab.
    EXPECT_EQ(bigProbe.label, "crate");
    EXPECT_EQ(big.layer(), 7);
    EXPECT_EQ(big.localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(bigProbe.link.get(), byPath.at("Crates/Big/Lid"));
    SceneObject& bigLid = *byPath.at("Crates/Big/Lid");
    // An override replaces the prefab's value and is not added to it: [0, 1, 0] becomes [0, 3, 0].
    EXPECT_EQ(bigLid.localPosition(), Vec3(0, 3, 0));
    EXPECT_EQ(bigLid.GetComponent<Probe>()->label, "big lid");
    // The prefab wrote this peer as "Crate"; it follows the root of the copy although that root is
    // now called Big.
    EXPECT_EQ(bigLid.GetComponent<Probe>()->peer.get(), &bigProbe);

    // An instance without a name keeps the prefab's root name. Its speed of 2 also shows that
    // Big's overrides did not leak into the other copy.
    SceneObject& plain = *byPath.at("Crates/Crate");
    EXPECT_FLOAT_EQ(plain.GetComponent<Probe>()->speed, 2);
    EXPECT_EQ(byPath.at("Crates/Crate/Lid")->GetComponent<Probe>()->label, "lid");
    EXPECT_EQ(plain.GetComponent<Probe>()->link.get(), byPath.at("Crates/Crate/Lid"));

    // The engine's lifecycle ran for loaded components, once each.
    for (Probe* p : FindObjectsOfType<Probe>()) {
        EXPECT_EQ(p->created, 1) << p->sceneObject().path();
        EXPECT_EQ(p->firstRuns, 1) << p->sceneObject().path();
    }
}

TEST_F(ContentTest, TuningValuesComeFirstAndSceneValuesWin) {
    // This replaces the fixture's whole build file, so the layer and tag defined there do not
    // apply here; the scene below uses neither.
    Write("build.json", R"({"scenes": ["scenes/main.json"], "tuning": "tuning.json"})");
    Write("tuning.json", R"({"Probe": {"speed": 40, "label": "tuned"}})");
    Write("scenes/main.json",
          R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 3}]}]})");
    ContentLibrary& content = InstallContent(*engine, dir.string(), registry);
    ASSERT_TRUE(content.errors().empty());
    engine->LoadScene(0);
    engine->RunFrames(1);
    Probe* probe = FindObjectOfType<Probe>();
    ASSERT_NE(probe, nullptr);
    // Speed goes from the class default 1 to the tuned 40 and then to the scene's 3. The scene
    // says nothing about label, so the tuned one stays.
    EXPECT_FLOAT_EQ(probe->speed, 3);
    EXPECT_EQ(probe->label, "tuned");
}

TEST_F(ContentTest, ProceduralMeshGivesItsObjectAMeshAndAMaterial) {
    // Neither object lists a MeshFilter or MeshRenderer, so those found below were supplied by
    // ProceduralMesh. Box names no shape and relies on the default.
    Write("scenes/main.json", R"({"objects": [
        {"name": "Box", "components": [{"type": "ProceduralMesh", "size": [2, 1, 1], "color": "#FF0000"}]},
        {"name": "Track", "components": [{"type": "ProceduralMesh", "shape": "Rails",
                                           "points": [[0, 0, 0], [0, 0, 5], [2, 0, 9]]}]}]})");
    InstallContent(*engine, dir.string(), registry);
    engine->LoadScene(0);
    engine->RunFrames(1);
    for (MeshFilter* filter : FindObjectsOfType<MeshFilter>()) {
        ASSERT_NE(filter->mesh(), nullptr);
        std::string why;
        EXPECT_TRUE(filter->mesh()->IsValid(&why)) << why;
        EXPECT_GT(filter->mesh()->triangleCount(), 0);
    }
    SceneObject* box = nullptr;
    for (SceneObject* o : AllSceneObjects()) {
        if (o->name() == "Box")
            box = o;
    }
    ASSERT_NE(box, nullptr);
    // The size [2, 1, 1] must show up as a width of 2 in the mesh bounds.
    EXPECT_NEAR(box->GetComponent<MeshFilter>()->mesh()->bounds.size().x, 2.0f, 1e-4f);
    // Each pair of hex digits is a channel out of 255, so FF becomes 1; with no alpha digits the
    // colour is opaque.
    EXPECT_EQ(box->GetComponent<MeshRenderer>()->sharedMaterial()->color, Color(1, 0, 0, 1));
}

TEST_F(ContentTest, ReportsEachKindOfErrorWithFileObjectPathAndField) {
    // The first member is the JSON array of scene objects, the other three are what the single
    // error must say. The message is matched as a substring, so a row can give just its fixed
    // part.
    struct Case {
        const char* objects;
        const char* object;
        const char* field;
        const char* message;
    };
    // Each row must cause exactly one error. For a prefab instance the object path is that of the
    // copy, while the field path follows the instance's entry in the scene: a bad lid speed is
    // reported on "Crate/Lid" under "overrides.Lid.components.Probe.speed". An object without a
    // name appears as "?" in its path.
    const Case cases[] = {
        {R"([{"name": "A", "components": [{"type": "Nope"}]}])", "A", "components[0].type",
         "unknown component type 'Nope'"},
        {R"([{"name": "A", "components": [{"type": "Probe", "sped": 1}]}])", "A",
         "components[0].Probe.sped", "unknown field of Probe"},
        {R"([{"name": "A", "components": [{"type": "Probe", "speed": "x"}]}])", "A",
         "components[0].Probe.speed", "expected a number, got a string"},
        {R"([{"name": "A", "components": [{"type": "Probe", "speed": 101}]}])", "A",
         "components[0].Probe.speed", "101 is above the maximum 100"},
        {R"([{"name": "A", "components": [{"type": "Probe", "link": "B/C"}]}])", "A",
         "components[0].Probe.link", "no object at path 'B/C'"},
        {R"([{"name": "A", "components": [{"type": "Probe", "link": "B"}]}, {"name": "B"},
             {"name": "B"}])",
         "A", "components[0].Probe.link", "path 'B' names 2 objects"},
        {R"([{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}])", "A",
         "components[0].Probe.peer", "'B' has no Probe component"},
        {R"([{"name": "A", "tag": "Crat"}])", "A", "tag", "unknown tag 'Crat'"},
        {R"([{"name": "A", "layer": "Nowhere"}])", "A", "layer", "\"Nowhere\" is not a layer name"},
        {R"([{"name": "A", "positon": [0, 0, 0]}])", "A", "positon", "unknown key"},
        {R"([{"name": "A", "": 1}])", "A", "", "unknown key"},
        {R"([{"name": "A", "components": [{"type": "Probe", "": 1}]}])", "A",
         "components[0].Probe.", "unknown field of Probe"},
        {R"([{"name": "A", "children": [{"tag": "Cart"}]}])", "A/?", "name",
         "every object needs a name"},
        {R"([{"prefab": "prefabs/crate.json", "overrides": {"Handle": {}}}])", "Crate",
         "overrides.Handle", "the prefab has no object at 'Handle'"},
        {R"([{"prefab": "prefabs/crate.json", "components": {"ProceduralMesh": {}}}])", "Crate",
         "components.ProceduralMesh", "no ProceduralMesh component to override"},
        {R"([{"prefab": "prefabs/crate.json", "overrides": {"Lid": {"components": {"Probe": {"speed": -1}}}}}])",
         "Crate/Lid", "overrides.Lid.components.Probe.speed", "-1 is below the minimum 0"},
        {R"([{"prefab": "prefabs/missing.json"}])", "?", "prefab", "no file "},
        {R"([{"name": "A", "children": [{"name": "B", "prefab": "../tuning.json"}]}])", "A/B",
         "prefab", "'../tuning.json' lies outside the content folder"},
        {R"([{"name": "T", "components": [{"type": "ProceduralMesh", "shape": "Rails"}]}])", "T",
         "ProceduralMesh.points", "a track profile needs at least two points"},
    };
    for (const Case& c : cases) {
        // All rows share the same expectations, so the trace adds the row's JSON to a failure to
        // show which one it was.
        SCOPED_TRACE(c.objects);
        Write("scenes/main.json", std::string(R"({"objects": )") + c.objects + "}");
        // A fresh engine and library per case: a library reads each file once.
        engine.reset();
        engine.emplace();
        const std::vector<ContentError> errors = Check();
        // Stops the test on a wrong count, because the lines below read errors[0]. The message
        // guards against an empty list for the same reason.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0].ToString());
        const ContentError& e = errors[0];
        // The error is expected to name the scene even when the cause involves a prefab, with the
        // path in normalized form.
        EXPECT_EQ(e.file, (dir / "scenes/main.json").lexically_normal().string());
        EXPECT_EQ(e.objectPath, c.object);
        EXPECT_EQ(e.field, c.field);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
    }
}

TEST_F(ContentTest, ReportsBrokenFilesAndEveryErrorOfAScene) {
    Write("scenes/main.json", R"({"objects": [
        {"name": "A", "tag": "Nope", "components": [{"type": "Probe", "speed": -5, "link": "Z"}]}]})");
    // No scene refers to this prefab, yet the doubled comma must still be reported.
    Write("prefabs/broken.json", "{\"root\": {\"name\": \"X\",,}}");
    const std::vector<ContentError> errors = Check();
    std::vector<std::string> lines;
    for (const ContentError& e : errors)
        lines.push_back(e.ToString());
    const std::string scene = (dir / "scenes/main.json").lexically_normal().string();
    // Three errors come from the one scene object and one from the broken prefab. A bad tag does
    // not stop the checks of its components, and the scene's errors come first.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], scene + ": A: tag: unknown tag 'Nope'; tags are listed in build.json");
    EXPECT_EQ(lines[1], scene + ": A: components[0].Probe.speed: -5 is below the minimum 0");
    EXPECT_EQ(lines[2], scene + ": A: components[0].Probe.link: no object at path 'Z'");
    EXPECT_NE(lines[3].find("prefabs/broken.json: not valid JSON: line 1"), std::string::npos)
        << lines[3];
}

// Returns the command's output and overwrites exitCode on each call, so one variable can serve
// several runs.
std::string RunTool(const std::string& arguments, int& exitCode) {
    const CommandResult r = RunTracklayer(arguments);
    exitCode = r.exitCode;
    return r.output;
}

TEST_F(ContentTest, AnInstanceAddsComponentsToItsCopyWithReferencesIntoTheDocument) {
    // A yard: a crate copy that gains the logic it needs there, pointing into the copy.
    Write("prefabs/yard.json", R"({"root": {"name": "Yard", "children": [
        {"prefab": "prefabs/crate.json", "name": "Cart",
         "addComponents": [{"type": "Probe", "label": "driver", "link": "Yard/Cart/Lid"}]}]}})");
    // "Bad" gives a single object where a list is required. Exactly one error also proves that the
    // yard, with its added component, passes the check.
    Write("scenes/main.json", R"({"objects": [{"prefab": "prefabs/yard.json"},
        {"prefab": "prefabs/crate.json", "name": "Bad", "addComponents": {"type": "Probe"}}]})");
    const std::vector<ContentError> errors = Check();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].ToString().find("main.json: Bad: addComponents: expected a list of components"),
              std::string::npos)
        << errors[0].ToString();

    Write("scenes/main.json", R"({"objects": [{"prefab": "prefabs/yard.json"}]})");
    // emplace destroys the old engine before building the new one, and the install that follows
    // reads the rewritten scene afresh.
    engine.emplace();
    ContentLibrary& content = InstallContent(*engine, dir.string(), registry);
    ASSERT_TRUE(content.errors().empty());
    engine->LoadScene(0);
    engine->RunFrames(1);
    SceneObject* cart = nullptr;
    for (SceneObject* o : AllSceneObjects())
        cart = o->path() == "Yard/Cart" ? o : cart;
    ASSERT_NE(cart, nullptr);
    const std::vector<Probe*> probes = cart->GetComponents<Probe>();
    // The prefab's own Probe comes first and the added one after it, so the indexes below depend
    // on that order.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->label, "crate");
    EXPECT_EQ(probes[1]->label, "driver");
    // The added component was written in the yard document, so its path starts at "Yard" and not
    // at "Crate", and still lands on this copy's lid.
    EXPECT_EQ(probes[1]->link.get(), cart->Find("Lid"));
    EXPECT_EQ(probes[1]->created, 1);
}

TEST(ContentCheckCommand, PassesOnTheShippedContentAndFailsOnABrokenCopy) {
    const fs::path shipped = fs::path(TRACKLAYER_SOURCE_DIR) / "content";
    int code = -1;
    std::string output = RunTool("check " + shipped.string(), code);
    EXPECT_EQ(code, 0) << output;

    const TempDir scratch;
    const fs::path copy = scratch.path() / "content";
    // Without the recursive option the subfolders, prefabs among them, would not be copied. The
    // edits below touch this copy and leave the shipped folder alone.
    fs::copy(shipped, copy, fs::copy_options::recursive);
    {
        // The closing of this temporary stream completes the file before the tool, a separate
        // reader, opens it.
        std::ofstream(copy / "prefabs" / "crate.json")
            << R"({"root": {"name": "Crate", "components": [{"type": "ProceduralMesh", "segments": 1}]}})";
    }
    output = RunTool("check " + copy.string(), code);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find("prefabs/crate.json: Crate: components[0].ProceduralMesh.segments: 1 is "
                          "below the minimum 3"),
              std::string::npos)
        << output;

    // The game refuses to start on the same content, with the same message.
    output = RunTool("sim --frames 1 --content " + copy.string(), code);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find("segments: 1 is below the minimum 3"), std::string::npos) << output;

    // The settings file is checked by the reader the game starts with.
    fs::copy_file(shipped / "prefabs" / "crate.json", copy / "prefabs" / "crate.json",
                  fs::copy_options::overwrite_existing);
    { std::ofstream(copy / "settings.json") << R"({"saveKeyText": "short"})"; }
    // With the shipped crate restored, the settings file is the one thing changed in the copy.
    // "short" has 5 characters, which gives the "not 5" expected below.
    output = RunTool("check " + copy.string(), code);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find("field \"saveKeyText\": must be 17 characters long, not 5"),
              std::string::npos)
        << output;
    output = RunTool("sim --frames 1 --content " + copy.string(), code);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find("field \"saveKeyText\": must be 17 characters long, not 5"),
              std::string::npos)
        << output;
}

}  // namespace
