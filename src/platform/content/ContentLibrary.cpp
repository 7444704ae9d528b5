/*
 * Turns JSON content files into scene objects and gathers what is wrong with them as a list of
 * errors. The library reads the build list first, since layers, tags and tuning values must be
 * known before objects are built. Parsed documents and prefabs are cached by file name, and a
 * short-lived SceneDocument builds the objects of one file. That document asks the library for
 * prefabs, which may start another SceneDocument, so loading is recursive. Errors are recorded and
 * loading goes on where it can, so one run reports many of them.
 */
#include "platform/content/ContentLibrary.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/JsonText.h"
#include "platform/Log.h"

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

const char* const kBuildFile = "build.json";

// Lets a key such as "//note" annotate an object wherever keys are checked. This is separate from
// real comments in the text, which the parser skips and which do not arrive here as keys.
bool IsComment(const std::string& key) {
    return key.starts_with("//");
}

// Splits "A/B/C" into its names; empty names make the path invalid.
std::vector<std::string_view> SplitPath(std::string_view path) {
    // "A//B" gives "A", "", "B", and an empty path gives one empty name, so the result holds at
    // least one entry. The parts are views into `path` and must not outlive its text.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(
            path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Every live object among `roots` and their descendants whose names follow `path`.
std::vector<SceneObject*> FindAll(const std::vector<SceneObject*>& roots, std::string_view path) {
    const std::vector<std::string_view> names = SplitPath(path);
    // Works level by level: the candidates that bear the current name become matches, and their
    // children are the next candidates. With two roots called A, "A/B" finds the B objects under
    // both. The caller decides whether more than one match is acceptable.
    std::vector<SceneObject*> candidates = roots;
    std::vector<SceneObject*> matches;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            return {};
        matches.clear();
        for (SceneObject* o : candidates) {
            if (o->alive() && o->name() == names[i])
                matches.push_back(o);
        }
        // Leaves before the children are gathered, so `matches` still holds the objects of the
        // last name.
        if (i + 1 == names.size())
            break;
        candidates.clear();
        for (SceneObject* o : matches) {
            for (SceneObject* c : o->children())
                candidates.push_back(c);
        }
    }
    return matches;
}

}  // namespace

// Loads one scene or prefab file: its objects, their components and values, prefab instances
// with their overrides; references bound once the whole file exists.
class SceneDocument : public FieldContext {
public:
    SceneDocument(ContentLibrary& library, std::string file, bool asTemplates)
        : FieldContext(library.DisplayPath(file)), _library(library), _asTemplates(asTemplates) {}

    // Objects of a scene file ({"objects": [...]}).
    void LoadScene(const json& document) {
        if (!document.is_object()) {
            Error("a scene file holds an object with an \"objects\" list");
            return;
        }
        CheckKeys(document, {"objects"});
        if (!document.contains("objects") || !document["objects"].is_array()) {
            Scope scope(*this, "objects");
            Error("expected a list of objects");
            return;
        }
        // An object that fails leaves its errors behind and is skipped, and its siblings are still
        // built. Just the object limit ends the loop early, as otherwise each further object would
        // be parsed for nothing.
        for (const json& object : document["objects"]) {
            if (SceneObject* o = BuildObject(object, nullptr, "", 0))
                _roots.push_back(o);
            if (_tooManyObjects)
                break;
        }
        // Set before Finish, because the component checks that Finish runs receive this document
        // as their context.
        SetSceneDocument(true);
        Finish();
    }

    // The root of a prefab file ({"root": {...}}), as a template.
    SceneObject* LoadPrefab(const json& document) {
        if (!document.is_object() || !document.contains("root")) {
            Error("a prefab file holds an object with a \"root\" object");
            return nullptr;
        }
        CheckKeys(document, {"root"});
        SceneObject* root = BuildObject(document["root"], nullptr, "", 0);
        if (root != nullptr)
            _roots.push_back(root);
        // Runs for a failed root too. The list of roots is then empty and there are no objects to
        // check.
        Finish();
        return root;
    }

    const std::vector<SceneObject*>& roots() const { return _roots; }

    SceneObject* Prefab(std::string_view file) override {
        // A file that cannot be used is the fault of the reference: say where it stands.
        if (const std::string why = _library.WhyNotUsable(file); !why.empty()) {
            Error(why);
            return nullptr;
        }
        std::vector<ContentError> errors;
        SceneObject* prefab = _library.Prefab(file, errors);
        // The library hands over a prefab's errors on the load that fails and afterwards returns
        // null without any. A first reference therefore passes on the file's own errors, while a
        // second one to the same broken file gets this message at its own place.
        if (prefab == nullptr && errors.empty())
            Error(fmt::format("prefab '{}' is not usable", file));
        // Problems inside the prefab's own file are reported (once) against that file.
        for (ContentError& e : errors)
            AddError(std::move(e));
        return prefab;
    }

    std::optional<int> LayerByName(std::string_view name) const override {
        return _library.LayerByName(name);
    }

private:
    // Unknown keys are errors, so a misspelt "postion" is reported instead of silently leaving the
    // default. The loop goes on after an error, and one call reports each unknown key of the
    // object.
    void CheckKeys(const json& object, std::initializer_list<std::string_view> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (IsComment(it.key()))
                continue;
            if (std::find(known.begin(), known.end(), it.key()) != known.end())
                continue;
            Scope scope(*this, it.key());
            Error("unknown key");
        }
    }

    // The choice between template and live object is made for roots. A child is created under its
    // parent in either case.
    SceneObject* Create(std::string name, SceneObject* parent) {
        if (parent != nullptr)
            return &SceneObject::Create(std::move(name), parent);
        return _asTemplates ? &CreateTemplate(std::move(name))
                            : &SceneObject::Create(std::move(name));
    }

    // Objects of one file, prefab copies included; more is no level but a runaway file.
    static constexpr size_t kMaxObjects = 100'000;
    // Objects nested in objects (children, and the insides of prefab copies).
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxNameLength = 256;

    // `parentPath` is the parent's object path ("" for a root) and `depth` the parent's depth
    // (0 for a root's parent): paths grow by one name per level instead of being rebuilt.
    SceneObject* BuildObject(const json& object, SceneObject* parent, const std::string& parentPath,
                             int depth) {
        // Checks run from the outside in, and nothing is created until shape, depth, name and
        // object count have passed. A null result thus leaves no half-made object behind for a
        // plain entry. After that point errors are recorded and the object is kept.
        if (!object.is_object()) {
            Error("expected an object, got " + FieldNode(object).KindName());
            return nullptr;
        }
        const std::string prefix = parentPath.empty() ? "" : parentPath + "/";
        // Roots have depth 0, so depths 0 to 63 are built and 64 is refused. The error is placed
        // on the parent's "children", since the refused object has no path of its own yet. The
        // limit also bounds the recursion through BuildChildren.
        if (depth >= kMaxDepth) {
            SetObjectPath(parentPath);
            Scope scope(*this, "children");
            Error(
                fmt::format("objects nest deeper than {} levels; no level needs more", kMaxDepth));
            return nullptr;
        }
        if (object.contains("prefab"))
            return BuildInstance(object, parent, prefix, depth);
        if (!object.contains("name") || !object["name"].is_string() ||
            object["name"].get_ref<const std::string&>().empty()) {
            // An object without a usable name is shown as "?" under its parent, such as "Level/?",
            // so that the error still has a place.
            SetObjectPath(prefix + "?");
            Scope scope(*this, "name");
            Error("every object needs a name");
            return nullptr;
        }
        const std::string& name = object["name"].get_ref<const std::string&>();
        if (const std::string why = BadName(name); !why.empty()) {
            SetObjectPath(prefix + "?");
            Scope scope(*this, "name");
            Error(why);
            return nullptr;
        }
        // Counted before creation, so the object that would pass the limit is not made.
        if (!CountObjects(1))
            return nullptr;
        SceneObject* o = Create(name, parent);
        // Paths grow from the parent's: a root "A" has an empty prefix and path "A", and its child
        // "B" gets prefix "A/" and path "A/B". The path is set before the values are read so that
        // their errors carry it.
        const std::string path = prefix + name;
        SetObjectPath(path);
        CheckKeys(object, {"name", "tag", "layer", "active", "position", "rotation", "scale",
                           "components", "children"});
        ApplyObjectValues(*o, object);
        if (object.contains("components")) {
            Scope scope(*this, "components");
            if (!object["components"].is_array()) {
                Error("expected a list of components");
            } else {
                for (size_t i = 0; i < object["components"].size(); ++i) {
                    AddComponent(*o, object["components"][i], i);
                }
            }
        }
        // Children come after the object's own values and components. BuildChildren moves the
        // current object path to the children and puts it back at its end.
        BuildChildren(*o, object, path, depth + 1);
        return o;
    }

    // Why a name cannot name an object ("" when it can).
    static std::string BadName(const std::string& name) {
        // '/' separates names in object paths, so an object called "A/B" could not be told from a
        // B inside an A, and FindAll would not reach it.
        if (name.find('/') != std::string::npos)
            return "an object name cannot hold '/'";
        if (name.size() > kMaxNameLength)
            return fmt::format("a name of {} characters; at most {}", name.size(), kMaxNameLength);
        return {};
    }

    // Counts `n` more objects for this file; false (with an error) past the limit.
    bool CountObjects(size_t n) {
        // The count keeps growing past the limit, so later calls fail as well. The flag makes the
        // error appear once and tells the loops over objects to stop. A prefab copy is counted as
        // a whole: with 99,990 objects so far, a copy of 20 is refused entirely.
        _objectCount += n;
        if (_objectCount <= kMaxObjects)
            return true;
        if (!_tooManyObjects) {
            Error(fmt::format("more than {} objects in one file, prefab copies included",
                              kMaxObjects));
            _tooManyObjects = true;
        }
        return false;
    }

    // Objects in a template and how deep below its root they nest (the root alone is 1, 1).
    struct Extent {
        size_t objects = 0;
        int depth = 0;
    };
    // Walks the template with its own stack instead of recursion. A root with two children, one of
    // which has a child, measures 4 objects and depth 3. The order of the walk does not matter, as
    // just a sum and a maximum are taken.
    static Extent Measure(const SceneObject& root) {
        Extent extent;
        std::vector<std::pair<const SceneObject*, int>> stack{{&root, 1}};
        while (!stack.empty()) {
            const auto [o, level] = stack.back();
            stack.pop_back();
            ++extent.objects;
            extent.depth = std::max(extent.depth, level);
            for (const SceneObject* c : o->children())
                stack.emplace_back(c, level + 1);
        }
        return extent;
    }

    SceneObject* BuildInstance(const json& object, SceneObject* parent, const std::string& prefix,
                               int depth) {
        const json& file = object["prefab"];
        const bool named = object.contains("name") && object["name"].is_string();
        // A provisional path for errors that come before the copy exists. Without a valid name of
        // its own the instance is shown as "?", because the prefab's name is not known until the
        // file has loaded.
        SetObjectPath(prefix +
                      (named && BadName(object["name"].get_ref<const std::string&>()).empty()
                           ? object["name"].get<std::string>()
                           : "?"));
        if (!file.is_string()) {
            Scope scope(*this, "prefab");
            Error("expected the prefab's file name");
            return nullptr;
        }
        SceneObject* prefab = nullptr;
        {
            Scope scope(*this, "prefab");
            prefab = Prefab(file.get<std::string>());
        }
        if (prefab == nullptr)
            return nullptr;
        // Measured before copying, so an oversized prefab costs no copy. `depth` is the number of
        // levels above the instance and the template's root counts as 1: at depth 60 a template of
        // 4 levels fits exactly into 64, and one of 5 is refused.
        const Extent extent = Measure(*prefab);
        if (depth + extent.depth > kMaxDepth) {
            Scope scope(*this, "prefab");
            Error(fmt::format("the copy would nest objects {} levels deep; at most {}",
                              depth + extent.depth, kMaxDepth));
            return nullptr;
        }
        // The scope lives through the condition, so an error from CountObjects is placed on the
        // "prefab" key.
        if (Scope scope(*this, "prefab"); !CountObjects(extent.objects))
            return nullptr;
        SceneObject* o = nullptr;
        if (parent != nullptr) {
            o = &Instantiate(*prefab, parent, false);
        } else if (_asTemplates) {
            // A copy is a template only under a template parent: copy under one, then lift out.
            SceneObject& holder = CreateTemplate("[holder]");
            o = &Instantiate(*prefab, &holder, false);
            // The copy leaves the holder before the holder is destroyed; in the other order it
            // would still be the holder's child and go with it.
            o->SetParent(nullptr, false);
            Destroy(&holder);
        } else {
            o = &Instantiate(*prefab);
        }
        // A bad name does not drop the instance. The error is recorded and the copy keeps the name
        // it got from the prefab.
        if (object.contains("name")) {
            const json& name = object["name"];
            if (name.is_string() && !name.get_ref<const std::string&>().empty() &&
                BadName(name.get_ref<const std::string&>()).empty()) {
                o->SetName(name.get<std::string>());
            } else {
                Scope scope(*this, "name");
                Error(name.is_string() && !name.get_ref<const std::string&>().empty()
                          ? BadName(name.get_ref<const std::string&>())
                          : "expected a name");
            }
        }
        // Taken from the object itself, since the name may come from the prefab or from this
        // entry. It replaces the provisional path for everything that follows.
        const std::string path = prefix + o->name();
        SetObjectPath(path);
        CheckKeys(object, {"prefab", "name", "tag", "layer", "active", "position", "rotation",
                           "scale", "components", "addComponents", "overrides", "children"});
        // On an instance "components" is an object keyed by type that changes what the prefab has,
        // while "addComponents" is a list like that of a plain object. The changes are applied
        // first, so an override finds the prefab's component and not one added here.
        ApplyOverride(*o, object);
        if (object.contains("addComponents")) {
            Scope scope(*this, "addComponents");
            const json& added = object["addComponents"];
            if (!added.is_array()) {
                Error("expected a list of components");
            } else {
                for (size_t i = 0; i < added.size(); ++i)
                    AddComponent(*o, added[i], i);
            }
        }
        if (object.contains("overrides")) {
            Scope scope(*this, "overrides");
            const json& overrides = object["overrides"];
            if (!overrides.is_object()) {
                Error("expected an object of child paths");
            } else {
                // Overrides run in file order, as the ordered JSON type keeps it. A rename takes
                // effect at once: after "Arm" has been renamed to "LeftArm", a later override must
                // say "LeftArm/Hand", because "Arm/Hand" finds nothing.
                for (auto it = overrides.begin(); it != overrides.end(); ++it) {
                    if (IsComment(it.key()))
                        continue;
                    ApplyChildOverride(*o, path, it.key(), it.value());
                    // ApplyChildOverride moves the current path to the child. Without this reset,
                    // later errors of the instance would name that child.
                    SetObjectPath(path);
                }
            }
        }
        // Comes after the overrides, so their paths are matched against the prefab's own children.
        // A child added here with the same name could otherwise make a unique path ambiguous.
        BuildChildren(*o, object, path, depth + 1);
        return o;
    }

    void ApplyChildOverride(SceneObject& instance, const std::string& instancePath,
                            const std::string& path, const json& values) {
        Scope scope(*this, path);
        if (path.empty()) {
            Error("an empty path; put the instance's own values on the instance");
            return;
        }
        // The search starts at the instance's children, so the path leaves out the instance's own
        // name: "Body/Head", not "Robot/Body/Head". Siblings may share a name, hence the test for
        // exactly one match.
        const std::vector<SceneObject*> found = FindAll(instance.children(), path);
        if (found.size() != 1) {
            Error(found.empty()
                      ? fmt::format("the prefab has no object at '{}'", path)
                      : fmt::format("'{}' names {} objects of the prefab; an override needs a "
                                    "unique path",
                                    path, found.size()));
            return;
        }
        if (!values.is_object()) {
            Error("expected an object of values");
            return;
        }
        // Set after the lookup. Until then errors belong to the instance and its override key;
        // from here on they belong to the child.
        SetObjectPath(instancePath + "/" + path);
        CheckKeys(values, {"name", "tag", "layer", "active", "position", "rotation", "scale",
                           "components"});
        if (values.contains("name")) {
            Scope nameScope(*this, "name");
            if (values["name"].is_string() &&
                !values["name"].get_ref<const std::string&>().empty()) {
                found.front()->SetName(values["name"].get<std::string>());
            } else {
                Error("expected a name");
            }
        }
        ApplyOverride(*found.front(), values);
    }

    // Values and component fields that an instance or a child override may change.
    void ApplyOverride(SceneObject& o, const json& values) {
        ApplyObjectValues(o, values);
        if (!values.contains("components"))
            return;
        Scope scope(*this, "components");
        const json& components = values["components"];
        if (!components.is_object()) {
            Error("expected an object of component type names");
            return;
        }
        for (auto it = components.begin(); it != components.end(); ++it) {
            if (IsComment(it.key()))
                continue;
            // Takes the first live component whose type name equals the key. If an object has two
            // of one type, the override reaches the first.
            Component* target = nullptr;
            for (const auto& c : o.components()) {
                if (c->alive() && c->TypeName() == it.key()) {
                    target = c.get();
                    break;
                }
            }
            Scope typeScope(*this, it.key());
            if (target == nullptr) {
                Error(fmt::format("the prefab object has no {} component to override", it.key()));
                continue;
            }
            if (!it.value().is_object()) {
                Error("expected an object of field values");
                continue;
            }
            // The prefab already set its required fields; an override changes only some.
            ReadComponentFields(*target, it.value(), {}, false);
        }
    }

    // Applies the keys that are present and leaves the rest as they are, which lets new objects,
    // instances and child overrides share it. A value that cannot be used is reported and the
    // object keeps its former one.
    void ApplyObjectValues(SceneObject& o, const json& values) {
        if (values.contains("tag")) {
            Scope scope(*this, "tag");
            const json& tag = values["tag"];
            if (!tag.is_string()) {
                Error("expected a tag name");
            } else if (!_library.IsKnownTag(tag.get_ref<const std::string&>())) {
                Error(fmt::format("unknown tag '{}'; tags are listed in {}",
                                  tag.get_ref<const std::string&>(), kBuildFile));
            } else {
                o.SetTag(tag.get<std::string>());
            }
        }
        if (values.contains("layer")) {
            Scope scope(*this, "layer");
            const json& layer = values["layer"];
            // Stays empty for anything unusable, so a wrong type, a number out of range and an
            // unknown name share one error. 7 gives layer 7, "Default" is looked up by name, and
            // 32 or 2.5 is refused. The range is tested as long long before narrowing to int,
            // which a huge number would not survive.
            std::optional<int> number;
            if (layer.is_number_integer() && layer.get<long long>() >= 0 &&
                layer.get<long long>() < 32) {
                number = layer.get<int>();
            } else if (layer.is_string()) {
                number = _library.LayerByName(layer.get_ref<const std::string&>());
            }
            if (number) {
                o.SetLayer(*number);
            } else {
                Error(fmt::format("{} is not a layer name or a number from 0 to 31",
                                  FieldNode(layer).Text()));
            }
        }
        if (values.contains("active")) {
            Scope scope(*this, "active");
            bool active = true;
            if (FieldCodec<bool>::Read(FieldNode(values["active"]), active, *this))
                o.SetActive(active);
        }
        if (values.contains("position")) {
            Scope scope(*this, "position");
            Vec3 p;
            if (ReadMeasured(values["position"], p, FieldMeasure::Position))
                o.SetLocalPosition(p);
        }
        if (values.contains("rotation")) {
            Scope scope(*this, "rotation");
            Quat q;
            if (FieldCodec<Quat>::Read(FieldNode(values["rotation"]), q, *this))
                o.SetLocalRotation(q);
        }
        if (values.contains("scale")) {
            Scope scope(*this, "scale");
            Vec3 s;
            // A scale multiplies sizes, and is bounded as one.
            if (ReadMeasured(values["scale"], s, FieldMeasure::Size))
                o.SetLocalScale(s);
        }
    }

    // The range is checked once the value has been read. `out` may already hold the numbers when
    // the range check fails, so callers must use it on true alone.
    bool ReadMeasured(const json& value, Vec3& out, FieldMeasure measure) {
        FieldInfo info;
        info.measure = measure;
        return FieldCodec<Vec3>::Read(FieldNode(value), out, *this) &&
               fields_detail::CheckValueRange(out, info, *this);
    }

    void AddComponent(SceneObject& o, const json& entry, size_t index) {
        Scope scope(*this, fields_detail::IndexSegment(index));
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Error("a component is an object with a \"type\" name");
            return;
        }
        const std::string& type = entry["type"].get_ref<const std::string&>();
        const ComponentRegistry::Entry* known = _library.registry().Find(type);
        if (known == nullptr) {
            Scope typeScope(*this, "type");
            Error(fmt::format("unknown component type '{}'", type));
            return;
        }
        // The order matters from here on: the component is created, enabled or disabled, attached,
        // given its type's tuning values and finally the entry's own fields. Attaching therefore
        // sees the enabled state, and the entry wins over tuning: a tuned speed of 5 becomes 8
        // where the entry says 8.
        std::unique_ptr<Component> component = known->create();
        if (entry.contains("enabled")) {
            Scope enabledScope(*this, "enabled");
            bool enabled = true;
            if (FieldCodec<bool>::Read(FieldNode(entry["enabled"]), enabled, *this)) {
                component->SetEnabled(enabled);
            }
        }
        Component& added = o.AddComponent(std::move(component));
        if (known->fields != nullptr) {
            if (const json* tuning = _library.TuningFor(type)) {
                // Checked on its own by CheckAll; here it only supplies values.
                FieldContext quiet;
                known->fields->Read(known->owner(added), FieldNode(*tuning), quiet);
            }
        }
        Scope typeScope(*this, type);
        // "type" and "enabled" belong to the entry and not to the component's fields, so they are
        // passed as keys to ignore. Without that they would be reported as unknown.
        ReadComponentFields(added, entry, {"type", "enabled"});
    }

    void ReadComponentFields(Component& c, const json& values,
                             const std::vector<std::string_view>& ignored = {},
                             bool requireAll = true) {
        const ComponentRegistry::Entry* known = _library.registry().Find(c.TypeName());
        // A type without a field table has nothing to read into, so the remaining keys are errors.
        // {"type": ..., "enabled": true, "speed": 3} gives one error, for "speed".
        if (known == nullptr || known->fields == nullptr) {
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (IsComment(it.key()))
                    continue;
                if (std::find(ignored.begin(), ignored.end(), it.key()) != ignored.end())
                    continue;
                Scope scope(*this, it.key());
                Error(fmt::format("{} has no fields", c.TypeName()));
            }
            return;
        }
        known->fields->Read(known->owner(c), FieldNode(values), *this, ignored, requireAll);
    }

    void BuildChildren(SceneObject& o, const json& object, const std::string& path, int depth) {
        if (!object.contains("children"))
            return;
        const json& children = object["children"];
        if (!children.is_array()) {
            SetObjectPath(path);
            Scope scope(*this, "children");
            Error("expected a list of objects");
            return;
        }
        // `depth` is already that of the children. A null result is ignored here because
        // BuildObject has reported the reason, and the next sibling is still built.
        for (const json& child : children) {
            BuildObject(child, &o, path, depth);
            if (_tooManyObjects)
                break;
        }
        // Back to the parent, since each child has set the path to its own.
        SetObjectPath(path);
    }

    // Binds references, then runs each component type's own content rules.
    void Finish() {
        SetObjectPath({});
        // Bound after the last object is built, so a field may refer to an object that stands
        // later in the file. Paths start at a root's name, and the search covers this file's
        // objects.
        ResolveReferences([this](std::string_view path) { return FindAll(_roots, path); });
        SetDocumentRoots(_roots);
        std::vector<std::pair<SceneObject*, std::string>> stack;
        // Roots are pushed in reverse so that they are popped in file order. With roots A and B,
        // where A holds x and y, the checks visit A, A/x, A/y, B, and errors come out in the order
        // a reader meets them.
        for (auto it = _roots.rbegin(); it != _roots.rend(); ++it)
            stack.emplace_back(*it, (*it)->name());
        while (!stack.empty()) {
            // Moved into locals before pop_back destroys the entry. The path is still needed
            // below, where pushing children may also reallocate the stack.
            auto [o, path] = std::move(stack.back());
            stack.pop_back();
            SetObjectPath(path);
            for (const auto& c : o->components()) {
                const ComponentRegistry::Entry* known = _library.registry().Find(c->TypeName());
                if (known == nullptr || known->check == nullptr)
                    continue;
                Scope scope(*this, std::string(c->TypeName()));
                known->check(*c, *this);
            }
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) {
                stack.emplace_back(*it, path + "/" + (*it)->name());
            }
        }
        SetObjectPath({});
    }

    ContentLibrary& _library;
    // Decides how roots are made: templates for prefabs and for checking, live objects for a scene
    // that is being started.
    bool _asTemplates;
    // Plain pointers: the objects outlive this document, which ends with the call that loaded the
    // file.
    std::vector<SceneObject*> _roots;
    size_t _objectCount = 0;
    bool _tooManyObjects = false;
};

// --- ContentLibrary

ContentLibrary::ContentLibrary(std::string directory, const ComponentRegistry& registry)
    : _directory(std::move(directory)), _registry(registry) {}

ContentLibrary::~ContentLibrary() = default;

std::string ContentLibrary::DisplayPath(std::string_view file) const {
    // Works on the text alone, without touching the disk, so it also serves for files that do not
    // exist: "prefabs/../a.json" in "content" is shown as "content/a.json".
    return (fs::path(_directory) / file).lexically_normal().string();
}

std::string ContentLibrary::WhyNotUsable(std::string_view file) const {
    if (file.empty())
        return "names no file";
    // A first test on the spelling. "a/../b.json" becomes "b.json" and passes, while
    // "a/../../b.json" becomes "../b.json" and is refused before the disk is asked.
    const fs::path relative = fs::path(file).lexically_normal();
    if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) {
        return fmt::format("'{}' lies outside the content folder; content files must lie inside it",
                           file);
    }
    // Links are followed: what counts is where the file really is.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(_directory, ec);
    if (ec)
        return fmt::format("the content folder {} cannot be resolved: {}", _directory,
                           ec.message());
    const fs::path real = fs::weakly_canonical(fs::path(_directory) / file, ec);
    if (ec)
        return fmt::format("'{}' cannot be resolved: {}", file, ec.message());
    // Compares whole path elements, not characters: the file lies inside when the folder's
    // elements are used up first. "/data/content2/a.json" is thus outside "/data/content", though
    // its text starts the same way.
    const auto [inRoot, inReal] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (inRoot != root.end()) {
        return fmt::format(
            "'{}' leads to {}, outside the content folder; content files must lie "
            "inside it",
            file, real.string());
    }
    // A status that cannot be read does not count as existing, so it ends in the "no file"
    // message.
    const fs::file_status status = fs::status(real, ec);
    if (!fs::exists(status))
        return fmt::format("no file {}", DisplayPath(file));
    if (!fs::is_regular_file(status))
        return fmt::format("{} is not a file", DisplayPath(file));
    return {};
}

std::vector<std::string> ContentLibrary::FilesRead() const {
    std::vector<std::string> files;
    // Holds the documents that parsed, under the names they were asked for by. A file that was
    // refused or failed to parse has no entry.
    files.reserve(_json.size());
    for (const auto& entry : _json)
        files.push_back(entry.first);
    return files;
}

const json* ContentLibrary::ReadJson(std::string_view file, std::vector<ContentError>& errors) {
    // A cached document is returned without looking at the disk again. Failures are not cached
    // here, so another call tries the file afresh and reports again; for prefabs the null kept in
    // _prefabs prevents that.
    if (auto it = _json.find(file); it != _json.end())
        return it->second.get();
    const std::string path = DisplayPath(file);
    if (const std::string why = WhyNotUsable(file); !why.empty()) {
        errors.push_back({path, {}, {}, why});
        return nullptr;
    }
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        errors.push_back({path, {}, {}, "cannot open the file"});
        return nullptr;
    }
    // Reads at most one byte past the limit, even if the file grew since it was measured.
    std::string text(static_cast<size_t>(std::min<uintmax_t>(bytes, kMaxFileBytes)) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (bytes > kMaxFileBytes)
        text.resize(kMaxFileBytes + 1);  // judged by the size measured, even if it shrank since
    return UseText(file, text, errors);
}

const json* ContentLibrary::UseText(std::string_view file, std::string_view text,
                                    std::vector<ContentError>& errors) {
    // The common end for text from disk and text handed in directly. Once stored, the text stands
    // in for the file: ReadJson finds it under that name and does not open the disk. A failure at
    // any step leaves a document stored earlier in place.
    const std::string path = DisplayPath(file);
    if (text.size() > kMaxFileBytes) {
        errors.push_back({path,
                          {},
                          {},
                          fmt::format("larger than {} MiB; a content file is at most that",
                                      kMaxFileBytes >> 20)});
        return nullptr;
    }
    if (const std::string problem = JsonTextProblem(text); !problem.empty()) {
        errors.push_back({path, {}, {}, problem});
        return nullptr;
    }
    auto value = std::make_unique<json>();
    try {
        // Comments (/* */ and //) are allowed, as designers annotate.
        *value = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "line".
        std::string what = e.what();
        const size_t at = what.find("line ");
        errors.push_back({path,
                          {},
                          {},
                          "not valid JSON: " + (at == std::string::npos ? what : what.substr(at))});
        return nullptr;
    } catch (const json::exception& e) {
        // Well-formed but unreadable, as a number too large for a double: "[json...] text".
        std::string what = e.what();
        const size_t at = what.find("] ");
        errors.push_back(
            {path,
             {},
             {},
             "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2))});
        return nullptr;
    }
    // The cache owns the document through a unique_ptr, so this pointer stays valid while other
    // files are added. It ends when the same file name is stored again.
    const json* result = value.get();
    _json.insert_or_assign(std::string(file), std::move(value));
    return result;
}

bool ContentLibrary::ReadBuildList() {
    // Starts the lists over, so a second call does not add the scenes twice. The "Default" layer
    // and the "Untagged" tag exist without being listed in the build file.
    _errors.clear();
    _scenes.clear();
    _layers = {{"Default", 0}};
    _tags = {"Untagged"};
    const json* build = ReadJson(kBuildFile, _errors);
    if (build == nullptr)
        return false;
    FieldContext context(DisplayPath(kBuildFile));
    if (!build->is_object()) {
        context.Error("expected an object with a \"scenes\" list");
    } else {
        for (auto it = build->begin(); it != build->end(); ++it) {
            const std::string& key = it.key();
            if (IsComment(key))
                continue;
            FieldContext::Scope scope(context, key);
            const json& v = it.value();
            if (key == "scenes") {
                if (!v.is_array() || v.empty()) {
                    context.Error("expected a list of at least one scene file");
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    FieldContext::Scope item(context, fields_detail::IndexSegment(i));
                    SceneFile scene;
                    // A plain string names the file, and the scene takes its name from it:
                    // "scenes/intro.json" becomes "intro". The object form can give a name of its
                    // own and falls back to the same rule when it has none.
                    if (v[i].is_string()) {
                        scene.file = v[i].get<std::string>();
                    } else if (v[i].is_object() && v[i].contains("file") &&
                               v[i]["file"].is_string()) {
                        scene.file = v[i]["file"].get<std::string>();
                        if (v[i].contains("name") && v[i]["name"].is_string()) {
                            scene.name = v[i]["name"].get<std::string>();
                        }
                    } else {
                        context.Error("expected a scene file name or {\"name\", \"file\"}");
                        continue;
                    }
                    if (scene.name.empty())
                        scene.name = fs::path(scene.file).stem().string();
                    // An unusable scene stays in the list, so the scenes after it keep their
                    // positions. The flag tells CheckAll to skip it, as its error is already
                    // recorded here.
                    if (const std::string why = WhyNotUsable(scene.file); !why.empty()) {
                        context.Error(why);
                        scene.usable = false;
                    }
                    _scenes.push_back(std::move(scene));
                }
            } else if (key == "settings" || key == "tuning") {
                if (!v.is_string()) {
                    context.Error("expected a file name");
                    continue;
                }
                if (const std::string why = WhyNotUsable(v.get_ref<const std::string&>());
                    !why.empty()) {
                    context.Error(why);
                    continue;
                }
                (key == "settings" ? _settingsFile : _tuningFile) = v.get<std::string>();
            } else if (key == "layers") {
                if (!v.is_object()) {
                    context.Error("expected an object of layer names and numbers");
                    continue;
                }
                for (auto layer = v.begin(); layer != v.end(); ++layer) {
                    if (IsComment(layer.key()))
                        continue;
                    FieldContext::Scope item(context, layer.key());
                    if (!layer.value().is_number_integer() || layer.value().get<long long>() < 0 ||
                        layer.value().get<long long>() > 31) {
                        context.Error("a layer is a number from 0 to 31");
                        continue;
                    }
                    _layers[layer.key()] = layer.value().get<int>();
                }
            } else if (key == "tags") {
                if (!v.is_array()) {
                    context.Error("expected a list of tag names");
                    continue;
                }
                for (const json& tag : v) {
                    if (tag.is_string()) {
                        _tags.push_back(tag.get<std::string>());
                    } else {
                        context.Error("a tag is a string");
                    }
                }
            } else {
                context.Error("unknown key");
            }
        }
        if (!build->contains("scenes"))
            context.Error("the build list names no scenes");
    }
    for (const ContentError& e : context.errors())
        _errors.push_back(e);
    // Read after the loop, so it does not matter where "tuning" stands among the keys. Its errors
    // join the list and also make the result false.
    ReadTuning();
    return _errors.empty();
}

void ContentLibrary::ReadTuning() {
    // Tuning is all or nothing: it is cleared here and set at the end if the file gave no error.
    // One bad value therefore leaves every type without tuning, not a mixture.
    _tuning = nullptr;
    if (_tuningFile.empty())
        return;
    const json* tuning = ReadJson(_tuningFile, _errors);
    if (tuning == nullptr)
        return;
    FieldContext context(DisplayPath(_tuningFile));
    if (!tuning->is_object()) {
        context.Error("expected an object of component type names");
    } else {
        for (auto it = tuning->begin(); it != tuning->end(); ++it) {
            if (IsComment(it.key()))
                continue;
            FieldContext::Scope scope(context, it.key());
            const ComponentRegistry::Entry* known = _registry.Find(it.key());
            if (known == nullptr || known->fields == nullptr) {
                context.Error(known == nullptr ? "unknown component type"
                                               : "this type has no fields");
                continue;
            }
            if (!it.value().is_object()) {
                context.Error("expected an object of field values");
                continue;
            }
            // Read into a scratch component to validate the values.
            std::unique_ptr<Component> scratch = known->create();
            known->fields->Read(known->owner(*scratch), FieldNode(it.value()), context);
            // Resolved while the scratch component still exists, as it is destroyed at the end of
            // this pass. References left pending would also be counted against the next type in
            // the file.
            if (context.pendingReferenceCount() > 0) {
                context.Error("tuning values cannot refer to objects");
                context.ResolveReferences(
                    [](std::string_view) { return std::vector<SceneObject*>{}; });
            }
        }
    }
    if (context.errors().empty()) {
        // Points into the document that _json owns; nothing is copied.
        _tuning = tuning;
    }
    for (const ContentError& e : context.errors())
        _errors.push_back(e);
}

const json* ContentLibrary::TuningFor(std::string_view typeName) const {
    // Null means that there is nothing to apply, whether tuning is absent, was refused or does not
    // mention the type. Otherwise the result points into the cached tuning document.
    if (_tuning == nullptr)
        return nullptr;
    auto it = _tuning->find(std::string(typeName));
    return it == _tuning->end() ? nullptr : &*it;
}

std::string ContentLibrary::settingsPath() const {
    return _settingsFile.empty() ? std::string() : DisplayPath(_settingsFile);
}

std::string ContentLibrary::tuningPath() const {
    return _tuningFile.empty() ? std::string() : DisplayPath(_tuningFile);
}

std::optional<int> ContentLibrary::LayerByName(std::string_view name) const {
    auto it = _layers.find(name);
    if (it == _layers.end())
        return std::nullopt;
    return it->second;
}

bool ContentLibrary::IsKnownTag(std::string_view tag) const {
    return std::find(_tags.begin(), _tags.end(), tag) != _tags.end();
}

std::vector<SceneEntry> ContentLibrary::MakeBuildList() {
    std::vector<SceneEntry> entries;
    for (const SceneFile& scene : _scenes) {
        const std::string file = scene.file;
        // The entry keeps its own copy of the file name, so it does not depend on _scenes staying
        // unchanged. It does keep `this`, so the library must outlive the build list. With no
        // caller to return errors to, the scene's errors go to the log.
        entries.push_back({scene.name, [this, file] {
                               for (const ContentError& e : BuildScene(file))
                                   Log::Error(e.ToString());
                           }});
    }
    return entries;
}

std::vector<ContentError> ContentLibrary::BuildScene(std::string_view file) {
    std::vector<ContentError> errors;
    const json* document = ReadJson(file, errors);
    if (document == nullptr)
        return errors;
    // Builds live objects anew on each call, while the parsed text comes from the cache after the
    // first. Errors do not undo anything: the objects that could be built stay in the scene.
    SceneDocument scene(*this, std::string(file), false);
    scene.LoadScene(*document);
    return scene.errors();
}

std::vector<SceneObject*> ContentLibrary::BuildAsTemplates(std::string_view file,
                                                           std::vector<ContentError>& errors) {
    const json* document = ReadJson(file, errors);
    if (document == nullptr)
        return {};
    // The same loading as BuildScene, but the roots become templates. They are handed to the
    // caller, who has to destroy them, as CheckAll does.
    SceneDocument scene(*this, std::string(file), true);
    scene.LoadScene(*document);
    for (const ContentError& e : scene.errors())
        errors.push_back(e);
    return scene.roots();
}

SceneObject* ContentLibrary::Prefab(std::string_view file, std::vector<ContentError>& errors) {
    // A hit may be a null pointer, the mark of a prefab that failed before. It is returned without
    // errors, which SceneDocument::Prefab turns into a message at the reference.
    if (auto it = _prefabs.find(file); it != _prefabs.end())
        return it->second;
    // Holds the prefabs being loaded at this moment, outermost first. If A contains B and B
    // contains A, the inner request for A finds it here and fails instead of recursing without
    // end. B then has an error and is refused, and so is A.
    if (std::find(_prefabsLoading.begin(), _prefabsLoading.end(), file) != _prefabsLoading.end()) {
        errors.push_back({DisplayPath(file), {}, {}, "the prefab contains itself"});
        return nullptr;
    }
    const json* document = ReadJson(file, errors);
    if (document == nullptr) {
        _prefabs.emplace(std::string(file), nullptr);
        return nullptr;
    }
    _prefabsLoading.emplace_back(file);
    SceneDocument prefab(*this, std::string(file), true);
    SceneObject* root = prefab.LoadPrefab(*document);
    // Taken off as soon as loading ends, so that using the prefab again elsewhere is not mistaken
    // for a cycle. Loads nest strictly, so the last entry is this file.
    _prefabsLoading.pop_back();
    for (const ContentError& e : prefab.errors())
        errors.push_back(e);
    // A broken prefab is kept as unusable so its errors are reported once.
    if (prefab.hasErrors() && root != nullptr) {
        Destroy(root);
        root = nullptr;
    }
    _prefabs.emplace(std::string(file), root);
    return root;
}

std::vector<ContentError> ContentLibrary::CheckAll() {
    std::vector<ContentError> all;
    // The result is not needed, since the errors are copied from _errors. Checking goes on after a
    // faulty build list with the scenes that could be read from it.
    ReadBuildList();
    all = _errors;
    if (!_settingsFile.empty()) {
        // The same reader the game starts with, so `check` refuses what the game refuses.
        const fs::path settingsPath = fs::path(_directory) / _settingsFile;
        try {
            Settings::Load(settingsPath);
        } catch (const SettingsError& e) {
            // The error names the file itself; the content error names it once.
            std::string message = e.what();
            const std::string prefix = settingsPath.string() + ": ";
            if (message.starts_with(prefix))
                message.erase(0, prefix.size());
            all.push_back({DisplayPath(_settingsFile), {}, {}, message});
        }
    }
    std::vector<SceneObject*> built;
    for (const SceneFile& scene : _scenes) {
        if (!scene.usable)
            continue;  // reported against the build list
        for (SceneObject* root : BuildAsTemplates(scene.file, all))
            built.push_back(root);
    }
    // Prefabs no scene uses yet are checked too.
    const fs::path prefabs = fs::path(_directory) / "prefabs";
    std::error_code ec;
    // A content folder without "prefabs" is no error: the test is false and the step is skipped.
    if (fs::is_directory(prefabs, ec)) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(prefabs, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                // Lexically: a link keeps its own name, and the reader judges where it leads.
                files.push_back(entry.path().lexically_relative(_directory).generic_string());
            }
        }
        // A directory is listed in no defined order. Sorting makes the errors come out in the same
        // order on each run.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            // Prefabs the scenes have used are in the cache, broken ones included, so their errors
            // are not reported twice.
            if (_prefabs.count(file) == 0)
                Prefab(file, all);
        }
    }
    // Removes the scene templates built for the check. The prefabs stay, as the cache still refers
    // to them.
    for (SceneObject* root : built)
        Destroy(root);
    return all;
}

// --- installing

ContentLibrary& InstallContent(Engine& engine, std::string directory,
                               const ComponentRegistry& registry) {
    // Created inside the engine, so the entries made below can keep the library's address. Errors
    // in the build list do not stop the installation: they stay in the library, and the engine
    // gets the scenes that could be read.
    ContentLibrary& library = engine.AddService<ContentLibrary>(std::move(directory), registry);
    library.ReadBuildList();
    engine.SetBuildList(library.MakeBuildList());
    return library;
}

std::string DefaultContentDirectory() {
    return Settings::ContentDirectory().string();
}

void PrintContentErrors(const std::vector<ContentError>& errors) {
    for (const ContentError& e : errors)
        std::fprintf(stderr, "%s\n", e.ToString().c_str());
    // Prints a closing count, such as "1 content error" or "3 content errors". An empty list
    // prints nothing at all.
    if (!errors.empty()) {
        std::fprintf(stderr, "%zu content error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
    }
}
