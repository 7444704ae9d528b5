#pragma once
// Field tables: the designer-set fields of a component type or of a catalogue record, declared
// once next to the class. Content loading, template copies, validation and the debug dump all
// read the same table.
//
// A component declares its table in its class body, after TL_COMPONENT:
//
//     class Spinner : public Component {
//         TL_COMPONENT(Spinner)
//         float degreesPerSecond = 90.0f;
//         TL_FIELDS(Spinner, t) {
//             t.Field("degreesPerSecond", &Spinner::degreesPerSecond).Range(-720, 720);
//         }
//     };
//
// and is listed once in a ComponentRegistry (platform/content/ComponentTypes.cpp for the engine's
// own types). A plain record held in a list (a catalogue entry) uses TL_RECORD_FIELDS instead.
//
// Value kinds: bool, int, float, double, std::string, Vec2, Vec3, Quat (Euler degrees), Color,
// enums with a TL_ENUM_NAMES table, LayerMask, Ref<SceneObject>, Ref<SomeComponent>, records
// with a table, and std::vector of any of these. Another header adds a kind by specializing
// FieldCodec<ItsType> (see the primary template below); it needs nothing but this header.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/SceneGraph.h"

// --- reading content

// A read-only view of one value of a content file; keeps the JSON library out of headers.
class FieldNode {
public:
    explicit FieldNode(const nlohmann::ordered_json& value) : _value(&value) {}

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    bool asBool() const;
    double asDouble() const;
    long long asInteger() const;
    const std::string& asString() const;

    // Arrays.
    size_t size() const;
    FieldNode operator[](size_t index) const;
    // Objects: members in file order.
    bool Has(std::string_view key) const;
    FieldNode Member(std::string_view key) const;
    std::vector<std::string> Keys() const;

    // "a number", "a string", ... for error messages.
    std::string KindName() const;
    // The value as compact JSON text, cut after about 60 characters, for error messages; only
    // what is shown is visited.
    std::string Text() const;
    // Whether lists and objects nest more than `levels` deep (a number is 0 deep, [1] is 1).
    bool NestsDeeperThan(int levels) const;
    const nlohmann::ordered_json& json() const { return *_value; }

private:
    const nlohmann::ordered_json* _value;
};

// One problem found in content; `objectPath` and `field` are empty where they do not apply.
struct ContentError {
    std::string file;
    std::string objectPath;
    std::string field;
    std::string message;

    // "FILE: OBJECT_PATH: FIELD: MESSAGE", leaving out the empty parts.
    std::string ToString() const;
};

// Where a value is read from, where errors go, and how references and prefabs are found.
// The content loader derives from it; a plain FieldContext reads values without references.
class FieldContext {
public:
    FieldContext() = default;
    explicit FieldContext(std::string file) : _file(std::move(file)) {}
    virtual ~FieldContext() = default;
    FieldContext(const FieldContext&) = delete;
    FieldContext& operator=(const FieldContext&) = delete;

    // --- location
    const std::string& file() const { return _file; }
    void SetFile(std::string file) { _file = std::move(file); }
    const std::string& objectPath() const { return _objectPath; }
    void SetObjectPath(std::string path) { _objectPath = std::move(path); }
    // The field being read, e.g. "PoolManager.pools[2].prefab".
    std::string fieldPath() const;
    // Enters a field or list element while it lives.
    class Scope {
    public:
        Scope(FieldContext& context, std::string segment);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldContext& _context;
    };

    // --- errors
    // Errors kept per context; past it one line says more were found.
    static constexpr size_t kMaxErrors = 1000;
    void Error(std::string message);
    const std::vector<ContentError>& errors() const { return _errors; }
    bool hasErrors() const { return !_errors.empty(); }
    void AddError(ContentError error) { _errors.push_back(std::move(error)); }

    // --- references, bound once the whole document exists
    // `bind` gets the object the path names and returns an error text, or "" when it took it.
    using Binder = std::function<std::string(SceneObject&)>;
    void DeferReference(std::string path, Binder bind);
    // Resolves every deferred reference with `find`, which returns the objects at a path (an
    // error when there is none, or more than one).
    void ResolveReferences(const std::function<std::vector<SceneObject*>(std::string_view)>& find);
    size_t pendingReferenceCount() const { return _pending.size(); }

    // --- the document being loaded (for content rules that look beyond one component)
    const std::vector<SceneObject*>& documentRoots() const { return _roots; }
    void SetDocumentRoots(std::vector<SceneObject*> roots) { _roots = std::move(roots); }
    // True for a scene file (a whole level), false for a prefab, which may leave to the scenes
    // that use it what they must bring (the managers its components talk to).
    bool isSceneDocument() const { return _isScene; }
    void SetSceneDocument(bool isScene) { _isScene = isScene; }

    // --- services of the loader
    // The template root of a prefab file; null (with an error) if it cannot be loaded.
    virtual SceneObject* Prefab(std::string_view file);
    // A layer number by its name in the build list; "Default" is 0.
    virtual std::optional<int> LayerByName(std::string_view name) const;

private:
    struct Pending {
        ContentError where;
        std::string path;
        Binder bind;
    };
    std::string _file;
    std::string _objectPath;
    std::vector<std::string> _fieldStack;
    std::vector<ContentError> _errors;
    std::vector<Pending> _pending;
    std::vector<SceneObject*> _roots;
    bool _isScene = false;
};

// --- value kinds

// How one C++ type is read from content, dumped and remapped in a copied hierarchy.
// Specializations provide:
//   static constexpr std::string_view kind;        // "float", "list of Vec3", ...
//   static bool Read(const FieldNode&, V&, FieldContext&);   // false after an Error
//   static std::string Dump(const V&);             // JSON text
//   static void Remap(V&, const ObjectRemap&);     // only for kinds that hold references
template <class V, class Enable = void>
struct FieldCodec;

// Lists the member names of an enum: TL_ENUM_NAMES(TeamColor, {TeamColor::Blue, "Blue"}, ...)
// at global scope, after the enum.
template <class E>
struct EnumNames;
#define TL_ENUM_NAMES(Enum, ...)                                                      \
    template <>                                                                       \
    struct EnumNames<Enum> {                                                          \
        static constexpr std::pair<Enum, std::string_view> kValues[] = {__VA_ARGS__}; \
    }

class FieldTableBase;
template <class T>
class FieldTable;
template <class T>
const FieldTable<T>& FieldsOf();

template <class T>
concept HasFieldTable = requires(FieldTable<T>& t) {
    T::DescribeFields(t);
};

// --- the tables

// What the numbers of a field measure. Each measure bounds how large its numbers may be, so that
// a value no level needs (a position of 1e38, a speed of 1e30) is refused where it is written
// instead of overflowing the physics or the maths built on it. A float, double or vector field
// measures a Number unless its table says more; a whole number is bounded by its Range alone
// unless it names a measure.
enum class FieldMeasure {
    Number,    // any other number
    Position,  // positions, offsets and points, in metres
    Size,      // sizes, lengths, radii and distances, in metres
    Speed,     // speeds and accelerations (metres or degrees, per second)
    Force,     // forces, torques and impulses
    Duration,  // times and delays, in seconds
    Angle,     // angles, in degrees
    Ratio,     // multipliers, factors and sensitivities
};
// A number of measure `m` lies within ±MeasureLimit(m).
double MeasureLimit(FieldMeasure m);
// "a speed", for error messages.
std::string_view MeasureName(FieldMeasure m);

// One field of a table; type-erased over the owner's address.
struct FieldInfo {
    std::string name;
    std::string kind;         // "float", "list of Vec3", ...
    std::string defaultText;  // the value a fresh owner has, as JSON text
    std::optional<double> min;
    std::optional<double> max;
    bool minExclusive = false;            // `min` itself is out of range
    std::optional<FieldMeasure> measure;  // bounds every number of the field
    std::optional<size_t> maxItems;       // a list's longest length
    bool required = false;
    // The table of a record value, or of the records of a list; null for other kinds.
    const FieldTableBase* (*recordFields)() = nullptr;

    std::function<bool(void* owner, const FieldNode&, FieldContext&)> read;
    std::function<void(const void* from, void* to)> copy;
    std::function<std::string(const void* owner)> dump;
    std::function<void(void* owner, const ObjectRemap&)> remap;
};

// Chained settings of a field, returned by FieldTable::Field.
class FieldBuilder {
public:
    explicit FieldBuilder(FieldInfo& info) : _info(info) {}
    // Numbers (and each number of a list) must lie in [min, max].
    FieldBuilder& Range(double min, double max);
    FieldBuilder& Min(double min);
    FieldBuilder& Max(double max);
    // Numbers must be greater than `min` (a radius above 0).
    FieldBuilder& Above(double min);
    // What the numbers measure, which bounds them (see FieldMeasure); independent of the range.
    FieldBuilder& Position() { return Measures(FieldMeasure::Position); }
    FieldBuilder& Size() { return Measures(FieldMeasure::Size); }
    FieldBuilder& Speed() { return Measures(FieldMeasure::Speed); }
    FieldBuilder& Force() { return Measures(FieldMeasure::Force); }
    FieldBuilder& Duration() { return Measures(FieldMeasure::Duration); }
    FieldBuilder& Angle() { return Measures(FieldMeasure::Angle); }
    FieldBuilder& Ratio() { return Measures(FieldMeasure::Ratio); }
    FieldBuilder& Measures(FieldMeasure measure);
    // A list holds at most `count` items (a count that sizes memory or work needs a bound).
    FieldBuilder& MaxItems(size_t count);
    // Content must give the field a value.
    FieldBuilder& Required();

private:
    FieldInfo& _info;
};

class FieldTableBase {
public:
    // No field's value nests lists and objects deeper than this; a deeper one is refused before
    // it is read.
    static constexpr int kMaxValueNesting = 16;

    virtual ~FieldTableBase() = default;

    const std::string& typeName() const { return _typeName; }
    const std::vector<FieldInfo>& fields() const { return _fields; }
    const FieldInfo* Find(std::string_view name) const;

    // Reads the members of a JSON object into `owner`: unknown keys, wrong types, missing
    // required fields and out-of-range values are errors. Keys starting with "//" are comments;
    // keys listed in `ignored` belong to the caller. An override of values already read
    // (`requireAll` false) needs none of the required fields.
    bool Read(void* owner, const FieldNode& object, FieldContext& context,
              const std::vector<std::string_view>& ignored = {}, bool requireAll = true) const;
    void Copy(const void* from, void* to) const;
    void Remap(void* owner, const ObjectRemap& remap) const;
    // The fields as a JSON object text, in table order.
    std::string Dump(const void* owner) const;

protected:
    explicit FieldTableBase(std::string typeName) : _typeName(std::move(typeName)) {}
    FieldInfo& AddField(FieldInfo info);

private:
    std::string _typeName;
    std::vector<FieldInfo> _fields;
};

template <class T>
class FieldTable : public FieldTableBase {
public:
    explicit FieldTable(std::string typeName) : FieldTableBase(std::move(typeName)) {}

    // A data member of T or of one of its bases.
    template <class V, class C>
    requires std::is_base_of_v<C, T> FieldBuilder Field(std::string name, V C::*member);

    // A value read and written through accessors, for settings whose setter must run (it
    // clamps, or tells a service). `get` is a const member function or callable of `const T&`;
    // `set` a member function or callable taking the value. Kinds that hold references are not
    // allowed here: they bind after the whole document is read.
    template <class Get, class Set>
    requires std::is_invocable_v<Get, const T&> FieldBuilder Field(std::string name, Get get,
                                                                   Set set);
};

// The table of T, built on first use from T::DescribeFields.
template <class T>
const FieldTable<T>& FieldsOf();

// Table-driven copy of a component: a fresh component (run-time state as constructed) that gets
// the enabled flag and every field of the original.
template <class T>
std::unique_ptr<Component> CloneByFields(const T& original);

// In a component class body, after TL_COMPONENT(Type); the table body follows in braces.
#define TL_FIELDS(Type, table)                                                \
public:                                                                       \
    static std::unique_ptr<Component> CloneWithFields(const Type& original) { \
        return ::CloneByFields<Type>(original);                               \
    }                                                                         \
    void RemapFieldReferences(const ObjectRemap& remap) override {            \
        ::FieldsOf<Type>().Remap(this, remap);                                \
    }                                                                         \
    static void DescribeFields(FieldTable<Type>& table)

// In a plain record struct; the table body follows in braces.
#define TL_RECORD_FIELDS(Type, table)                    \
    static constexpr std::string_view StaticTypeName() { \
        return #Type;                                    \
    }                                                    \
    static void DescribeFields(FieldTable<Type>& table)

// --- component types by name

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        const FieldTableBase* fields;  // null for a type without a table (no fields in content)
        std::function<std::unique_ptr<Component>()> create;
        // The address the table's fields are relative to.
        void* (*owner)(Component&);
        // The type's own content rules, `void CheckContent(FieldContext&) const`, run once
        // the whole document is loaded and bound; null if it has none.
        void (*check)(const Component&, FieldContext&);
    };

    template <class T>
    void Add();
    const Entry* Find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return _entries; }

    // The engine's own component types (platform/content/ComponentTypes.cpp); add game types
    // to it at start-up.
    static ComponentRegistry& Default();

private:
    std::vector<Entry> _entries;
};

// The fields of a live component as JSON text, through its registered table ("{}" if none).
std::string DumpComponentFields(const Component& component, const ComponentRegistry& registry);

// ---------------------------------------------------------------------------------------------
// Template definitions.

namespace fields_detail {
// A float's value is shown as the float it is (-0.1, not -0.10000000149).
bool CheckRange(double value, const FieldInfo& info, FieldContext& context, bool isFloat = false);
// "[i]", the field-path segment of a list element.
std::string IndexSegment(size_t index);
std::string DumpNumber(double value);
// The shortest text that reads back as the same float (0.1, not 0.10000000149).
std::string DumpFloat(float value);
std::string DumpString(std::string_view text);
bool ReadEnumName(const FieldNode& node, std::string_view enumName,
                  const std::vector<std::pair<long long, std::string_view>>& members,
                  long long& out, FieldContext& context);
std::string_view EnumMemberName(long long value,
                                const std::vector<std::pair<long long, std::string_view>>& members);
bool ReadObjectReference(const FieldNode& node, Ref<SceneObject>& out, FieldContext& context);
// A reference known at once (a prefab) comes back in `now`; a path to bind later in `path`;
// neither for null. False after an error.
bool ReadReferenceTarget(const FieldNode& node, SceneObject*& now, std::string& path,
                         FieldContext& context);
std::string DumpReference(const Object* object);
std::string MissingComponent(const SceneObject& object, std::string_view typeName);

template <class V>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {};

// Whether a value may point into the document (a record may: its table is not known here).
template <class V>
constexpr bool MayHoldReferences() {
    if constexpr (IsVector<V>::value) {
        return MayHoldReferences<typename V::value_type>();
    } else if constexpr (HasFieldTable<V>) {
        return true;
    } else {
        return requires(V & v, const ObjectRemap& r) {
            FieldCodec<V>::Remap(v, r);
        };
    }
}

template <class V>
void RemapValue(V& value, const ObjectRemap& remap) {
    if constexpr (requires { FieldCodec<V>::Remap(value, remap); })
        FieldCodec<V>::Remap(value, remap);
}

// A list longer than the field's maxItems is refused before any item is read.
bool CheckItemCount(const FieldNode& node, const FieldInfo& info, FieldContext& context);

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

// The type a field holds one or more of: V of a list, an optional or a shared pointer.
template <class V>
struct ElementOf {
    using type = V;
};
template <class V>
struct ElementOf<std::vector<V>> : ElementOf<V> {};
template <class V>
struct ElementOf<std::optional<V>> : ElementOf<V> {};
template <class V>
struct ElementOf<std::shared_ptr<V>> : ElementOf<V> {};

// Kinds whose numbers are bounded by a measure even when the table names none.
template <class V>
constexpr bool IsMeasured() {
    using E = typename ElementOf<V>::type;
    return std::is_floating_point_v<E> || std::is_same_v<E, Vec2> || std::is_same_v<E, Vec3>;
}

// "float", "list of Vec3", ...
template <class V>
std::string KindOf() {
    if constexpr (IsVector<V>::value)
        return "list of " + KindOf<typename V::value_type>();
    else
        return std::string(FieldCodec<V>::kind);
}

// Fills in what a field's type says of it: its kind, its default measure and the table of its
// records.
template <class V>
void DescribeKind(FieldInfo& info) {
    using E = typename ElementOf<V>::type;
    info.kind = KindOf<V>();
    if constexpr (IsMeasured<V>())
        info.measure = FieldMeasure::Number;
    if constexpr (HasFieldTable<E> && !std::is_base_of_v<Component, E>)
        info.recordFields = [] { return static_cast<const FieldTableBase*>(&FieldsOf<E>()); };
}

// Applies a field's measure and range to a value (numbers, each number of a vector or a list).
template <class V>
bool CheckValueRange(const V& value, const FieldInfo& info, FieldContext& context) {
    if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
        return CheckRange(static_cast<double>(value), info, context, std::is_same_v<V, float>);
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return CheckRange(value.x, info, context, true) && CheckRange(value.y, info, context, true);
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return CheckRange(value.x, info, context, true) &&
               CheckRange(value.y, info, context, true) && CheckRange(value.z, info, context, true);
    } else if constexpr (IsOptional<V>::value) {
        return !value || CheckValueRange(*value, info, context);
    } else if constexpr (IsVector<V>::value) {
        bool ok = true;
        for (size_t i = 0; i < value.size(); ++i) {
            FieldContext::Scope scope(context, fields_detail::IndexSegment(i));
            ok = CheckValueRange(value[i], info, context) && ok;
        }
        return ok;
    } else {
        return true;
    }
}
}  // namespace fields_detail

template <>
struct FieldCodec<bool> {
    static constexpr std::string_view kind = "bool";
    static bool Read(const FieldNode& node, bool& out, FieldContext& context);
    static std::string Dump(bool v) { return v ? "true" : "false"; }
};

template <>
struct FieldCodec<int> {
    static constexpr std::string_view kind = "int";
    static bool Read(const FieldNode& node, int& out, FieldContext& context);
    static std::string Dump(int v) { return std::to_string(v); }
};

template <>
struct FieldCodec<float> {
    static constexpr std::string_view kind = "float";
    static bool Read(const FieldNode& node, float& out, FieldContext& context);
    static std::string Dump(float v) { return fields_detail::DumpFloat(v); }
};

template <>
struct FieldCodec<double> {
    static constexpr std::string_view kind = "double";
    static bool Read(const FieldNode& node, double& out, FieldContext& context);
    static std::string Dump(double v) { return fields_detail::DumpNumber(v); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr std::string_view kind = "string";
    static bool Read(const FieldNode& node, std::string& out, FieldContext& context);
    static std::string Dump(const std::string& v) { return fields_detail::DumpString(v); }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr std::string_view kind = "Vec2";
    static bool Read(const FieldNode& node, Vec2& out, FieldContext& context);
    static std::string Dump(Vec2 v);
};

template <>
struct FieldCodec<Vec3> {
    static constexpr std::string_view kind = "Vec3";
    static bool Read(const FieldNode& node, Vec3& out, FieldContext& context);
    static std::string Dump(Vec3 v);
};

// Written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quat> {
    static constexpr std::string_view kind = "rotation (Euler degrees)";
    static bool Read(const FieldNode& node, Quat& out, FieldContext& context);
    static std::string Dump(Quat v);
};

// "#RRGGBB", "#RRGGBBAA", or [r, g, b] / [r, g, b, a] with components from 0 to 1.
template <>
struct FieldCodec<Color> {
    static constexpr std::string_view kind = "colour";
    static bool Read(const FieldNode& node, Color& out, FieldContext& context);
    static std::string Dump(Color v);
};

template <>
struct FieldCodec<LayerMask> {
    static constexpr std::string_view kind = "layer mask";
    static bool Read(const FieldNode& node, LayerMask& out, FieldContext& context);
    static std::string Dump(LayerMask v);
};

// Enums by member name (a member's number is accepted too).
template <class E>
requires std::is_enum_v<E> && requires {
    EnumNames<E>::kValues;
}
struct FieldCodec<E> {
    static constexpr std::string_view kind = "enum";
    static std::vector<std::pair<long long, std::string_view>> Members() {
        std::vector<std::pair<long long, std::string_view>> out;
        for (const auto& [value, name] : EnumNames<E>::kValues) {
            out.emplace_back(static_cast<long long>(value), name);
        }
        return out;
    }
    static bool Read(const FieldNode& node, E& out, FieldContext& context) {
        long long value = 0;
        if (!fields_detail::ReadEnumName(node, "enum", Members(), value, context))
            return false;
        out = static_cast<E>(value);
        return true;
    }
    static std::string Dump(E v) {
        const std::string_view name =
            fields_detail::EnumMemberName(static_cast<long long>(v), Members());
        return name.empty() ? std::to_string(static_cast<long long>(v))
                            : fields_detail::DumpString(name);
    }
};

// A path of object names within the document ("Track/Phase1"), null for none, or
// {"prefab": "prefabs/rail.json"} for a prefab's template.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr std::string_view kind = "object reference";
    static bool Read(const FieldNode& node, Ref<SceneObject>& out, FieldContext& context) {
        return fields_detail::ReadObjectReference(node, out, context);
    }
    static std::string Dump(const Ref<SceneObject>& v) {
        return fields_detail::DumpReference(v.get());
    }
    static void Remap(Ref<SceneObject>& v, const ObjectRemap& remap) { remap.Apply(v); }
};

// The first component of type C on the object at a path (same forms as an object reference).
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldCodec<Ref<C>> {
    static constexpr std::string_view kind = "component reference";
    static bool Read(const FieldNode& node, Ref<C>& out, FieldContext& context) {
        out = nullptr;
        SceneObject* now = nullptr;
        std::string path;
        if (!fields_detail::ReadReferenceTarget(node, now, path, context))
            return false;
        if (now != nullptr) {
            std::string error = Bind(*now, out);
            if (error.empty())
                return true;
            context.Error(std::move(error));
            return false;
        }
        if (!path.empty()) {
            Ref<C>* target = &out;
            context.DeferReference(std::move(path),
                                   [target](SceneObject& o) { return Bind(o, *target); });
        }
        return true;
    }
    static std::string Dump(const Ref<C>& v) { return fields_detail::DumpReference(v.get()); }
    static void Remap(Ref<C>& v, const ObjectRemap& remap) { remap.Apply(v); }

private:
    static std::string Bind(SceneObject& object, Ref<C>& out) {
        C* component = object.GetComponent<C>();
        if (component == nullptr) {
            return fields_detail::MissingComponent(object, C::StaticTypeName());
        }
        out = component;
        return {};
    }
};

// An optional value: null (or the field left out) is none.
template <class V>
struct FieldCodec<std::optional<V>> {
    static constexpr std::string_view kind = FieldCodec<V>::kind;
    static bool Read(const FieldNode& node, std::optional<V>& out, FieldContext& context) {
        if (node.isNull()) {
            out.reset();
            return true;
        }
        V value{};
        if (!FieldCodec<V>::Read(node, value, context))
            return false;
        out = std::move(value);
        return true;
    }
    static std::string Dump(const std::optional<V>& v) {
        return v ? FieldCodec<V>::Dump(*v) : std::string("null");
    }
};

// A JSON array; every element is read (and reported) even after a bad one.
template <class V>
struct FieldCodec<std::vector<V>> {
    static constexpr std::string_view kind = "list";
    static bool Read(const FieldNode& node, std::vector<V>& out, FieldContext& context) {
        if (!node.isArray()) {
            context.Error("expected a list, got " + node.KindName());
            return false;
        }
        // Sized first so that references deferred into elements stay valid.
        out.assign(node.size(), V{});
        bool ok = true;
        for (size_t i = 0; i < node.size(); ++i) {
            FieldContext::Scope scope(context, fields_detail::IndexSegment(i));
            ok = FieldCodec<V>::Read(node[i], out[i], context) && ok;
        }
        return ok;
    }
    static std::string Dump(const std::vector<V>& v) {
        std::string text = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += FieldCodec<V>::Dump(v[i]);
        }
        return text + "]";
    }
    static void Remap(std::vector<V>& v, const ObjectRemap& remap) {
        for (V& element : v)
            fields_detail::RemapValue(element, remap);
    }
};

// A record with its own table, written as a JSON object.
template <class S>
requires HasFieldTable<S> &&(!std::is_base_of_v<Component, S>)struct FieldCodec<S> {
    static constexpr std::string_view kind = "record";
    static bool Read(const FieldNode& node, S& out, FieldContext& context) {
        if (!node.isObject()) {
            context.Error("expected an object, got " + node.KindName());
            return false;
        }
        return FieldsOf<S>().Read(&out, node, context);
    }
    static std::string Dump(const S& v) { return FieldsOf<S>().Dump(&v); }
    static void Remap(S& v, const ObjectRemap& remap) { FieldsOf<S>().Remap(&v, remap); }
};

template <class T>
template <class V, class C>
requires std::is_base_of_v<C, T> FieldBuilder FieldTable<T>::Field(std::string name, V C::*member) {
    using Codec = FieldCodec<V>;
    FieldInfo info;
    info.name = std::move(name);
    fields_detail::DescribeKind<V>(info);
    if constexpr (std::is_default_constructible_v<T>) {
        const T fresh{};
        info.defaultText = Codec::Dump(fresh.*member);
    }
    const size_t index = fields().size();
    const FieldTableBase* self = this;
    info.read = [member, index, self](void* owner, const FieldNode& node, FieldContext& context) {
        if (!fields_detail::CheckItemCount(node, self->fields()[index], context))
            return false;
        V& value = static_cast<T*>(owner)->*member;
        if (!Codec::Read(node, value, context))
            return false;
        return fields_detail::CheckValueRange(value, self->fields()[index], context);
    };
    info.copy = [member](const void* from, void* to) {
        static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
    };
    info.dump = [member](const void* owner) {
        return Codec::Dump(static_cast<const T*>(owner)->*member);
    };
    info.remap = [member](void* owner, const ObjectRemap& remap) {
        fields_detail::RemapValue(static_cast<T*>(owner)->*member, remap);
    };
    return FieldBuilder(AddField(std::move(info)));
}

template <class T>
template <class Get, class Set>
requires std::is_invocable_v<Get, const T&> FieldBuilder FieldTable<T>::Field(std::string name,
                                                                              Get get, Set set) {
    using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
    using Codec = FieldCodec<V>;
    static_assert(!fields_detail::MayHoldReferences<V>(), "a reference field must name its member");
    FieldInfo info;
    info.name = std::move(name);
    fields_detail::DescribeKind<V>(info);
    if constexpr (std::is_default_constructible_v<T>) {
        const T fresh{};
        info.defaultText = Codec::Dump(std::invoke(get, fresh));
    }
    const size_t index = fields().size();
    const FieldTableBase* self = this;
    info.read = [get, set, index, self](void* owner, const FieldNode& node, FieldContext& context) {
        if (!fields_detail::CheckItemCount(node, self->fields()[index], context))
            return false;
        T& target = *static_cast<T*>(owner);
        V value = std::invoke(get, std::as_const(target));
        if (!Codec::Read(node, value, context) ||
            !fields_detail::CheckValueRange(value, self->fields()[index], context)) {
            return false;
        }
        std::invoke(set, target, std::move(value));
        return true;
    };
    info.copy = [get, set](const void* from, void* to) {
        std::invoke(set, *static_cast<T*>(to), std::invoke(get, *static_cast<const T*>(from)));
    };
    info.dump = [get](const void* owner) {
        return Codec::Dump(std::invoke(get, *static_cast<const T*>(owner)));
    };
    info.remap = [](void*, const ObjectRemap&) {};
    return FieldBuilder(AddField(std::move(info)));
}

template <class T>
const FieldTable<T>& FieldsOf() {
    static const FieldTable<T>* table = [] {
        auto* built = new FieldTable<T>(std::string(T::StaticTypeName()));
        T::DescribeFields(*built);
        return built;
    }();
    return *table;
}

template <class T>
std::unique_ptr<Component> CloneByFields(const T& original) {
    auto copy = std::make_unique<T>();
    copy->SetEnabled(original.enabled());
    FieldsOf<T>().Copy(&original, copy.get());
    return copy;
}

template <class T>
void ComponentRegistry::Add() {
    static_assert(std::is_base_of_v<Component, T>, "ComponentRegistry::Add needs a Component");
    const FieldTableBase* table = nullptr;
    if constexpr (HasFieldTable<T>)
        table = &FieldsOf<T>();
    const std::string name(T::StaticTypeName());
    Entry added{name, table, [] { return std::make_unique<T>(); },
                [](Component& c) -> void* { return static_cast<T*>(&c); }, nullptr};
    if constexpr (requires(const T& t, FieldContext& c) { t.CheckContent(c); }) {
        added.check = [](const Component& c, FieldContext& context) {
            static_cast<const T&>(c).CheckContent(context);
        };
    }
    for (Entry& entry : _entries) {
        if (entry.name == name) {
            entry = std::move(added);
            return;
        }
    }
    _entries.push_back(std::move(added));
}
