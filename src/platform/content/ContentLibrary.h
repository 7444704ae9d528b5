#pragma once
// The game's content folder: the build list (content/build.json), its scenes and prefabs, the
// tuning file. Turns scene files into the engine's scenes, keeps each prefab as a template, and
// validates everything with errors that name the file, the object path and the field.
//
// Installed as an engine service (prefab templates belong to the engine that made them):
//     ContentLibrary& content = InstallContent(engine, "content");
//     if (!content.errors().empty()) ... refuse to start ...
// InstallContent reads the build list and gives the engine its scenes; each scene is built from
// its file when the engine loads it, inside the engine's scene-load phase.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/Fields.h"

class ContentLibrary : public EngineService {
public:
    struct SceneFile {
        std::string name;
        std::string file;    // relative to the content folder
        bool usable = true;  // false when the build list's entry names no usable file
    };

    // A content file larger than this is refused unread.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;

    ContentLibrary(std::string directory, const ComponentRegistry& registry);
    ~ContentLibrary() override;

    // --- the build list
    // Reads build.json and the tuning file; false (with errors) if the build list is unusable.
    bool ReadBuildList();
    const std::vector<SceneFile>& scenes() const { return _scenes; }
    // The engine's build list: one entry per scene file, built by LoadScene.
    std::vector<SceneEntry> MakeBuildList();
    // Paths of the settings and tuning files named by the build list (empty if none).
    std::string settingsPath() const;
    std::string tuningPath() const;
    const std::string& directory() const { return _directory; }

    // --- loading
    // Builds a scene file's objects into the scene being built (or the active scene); returns
    // the errors found (the scene is built as far as it is sound).
    std::vector<ContentError> BuildScene(std::string_view file);
    // Builds a file's objects as templates, never run (for checks and the dump); its root
    // objects are returned.
    std::vector<SceneObject*> BuildAsTemplates(std::string_view file,
                                               std::vector<ContentError>& errors);
    // The template of a prefab file, loaded once; null (with errors) if it cannot be loaded.
    SceneObject* Prefab(std::string_view file, std::vector<ContentError>& errors);

    // --- validation
    // Every error of the build list, every scene, every prefab under prefabs/ and the tuning
    // file, in that order.
    std::vector<ContentError> CheckAll();
    // Errors found by ReadBuildList.
    const std::vector<ContentError>& errors() const { return _errors; }

    // --- names the files may use
    std::optional<int> LayerByName(std::string_view name) const;
    bool IsKnownTag(std::string_view tag) const;
    const ComponentRegistry& registry() const { return _registry; }
    // Tuning values for a component type: applied before a file's own values (null if none).
    const nlohmann::ordered_json* TuningFor(std::string_view typeName) const;

    // Reads a JSON file of the content folder; null with an error if it is missing or broken.
    const nlohmann::ordered_json* ReadJson(std::string_view file,
                                           std::vector<ContentError>& errors);
    // Parses `text` as the content of `file` and keeps it, so that the library reads it instead
    // of the file (for tools and fuzzing; the same checks as a file read, but no file needed).
    const nlohmann::ordered_json* UseText(std::string_view file, std::string_view text,
                                          std::vector<ContentError>& errors);
    // The path of a content file as errors show it.
    std::string DisplayPath(std::string_view file) const;
    // Every file read so far (relative to the content folder), in name order: what a replay
    // checks has not changed.
    std::vector<std::string> FilesRead() const;
    // Why a file name given in content cannot be read ("" when it can): it lies (or its links
    // lead) outside the content folder, or names no file.
    std::string WhyNotUsable(std::string_view file) const;

private:
    friend class SceneDocument;
    void ReadTuning();

    std::string _directory;
    const ComponentRegistry& _registry;
    std::vector<SceneFile> _scenes;
    std::string _settingsFile;
    std::string _tuningFile;
    std::map<std::string, int, std::less<>> _layers;
    std::vector<std::string> _tags;
    std::vector<ContentError> _errors;
    std::map<std::string, std::unique_ptr<nlohmann::ordered_json>, std::less<>> _json;
    std::map<std::string, SceneObject*, std::less<>> _prefabs;
    std::vector<std::string> _prefabsLoading;  // guards against a prefab that contains itself
    const nlohmann::ordered_json* _tuning = nullptr;
};

// Adds the content service to `engine`, reads `directory`/build.json and sets the engine's
// build list from it. Check `errors()` before running.
ContentLibrary& InstallContent(Engine& engine, std::string directory,
                               const ComponentRegistry& registry = ComponentRegistry::Default());

// The content folder to use when none is given: ./content if it exists, else the source tree's.
std::string DefaultContentDirectory();

// Prints the errors, one line each, and how many; for the command line.
void PrintContentErrors(const std::vector<ContentError>& errors);
