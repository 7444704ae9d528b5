/*
 * Turns JSON content into the fields of C++ objects and prints those fields back as text.
 * FieldTableBase::Read walks the members of a JSON object, finds the FieldInfo for each name and
 * hands the value to its read function; the FieldCodec specialisations check the kind and range of
 * a value and convert it. Problems are collected in a shared FieldContext, whose stack of path
 * segments says where each one lies, and reading goes on after a bad field so that one pass
 * reports several. A reference given as a path is only queued during reading; ResolveReferences
 * binds it later, when the objects it may name exist and the fields read are still at the same
 * addresses.
 */
#include "platform/Fields.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

// --- FieldNode

bool FieldNode::isNull() const {
    return _value->is_null();
}
bool FieldNode::isBool() const {
    return _value->is_boolean();
}
bool FieldNode::isNumber() const {
    return _value->is_number();
}
// True for signed and unsigned integers alike, but not for a number written with a fraction: 3 is
// an integer, 3.0 is not.
bool FieldNode::isInteger() const {
    return _value->is_number_integer();
}
bool FieldNode::isString() const {
    return _value->is_string();
}
bool FieldNode::isArray() const {
    return _value->is_array();
}
bool FieldNode::isObject() const {
    return _value->is_object();
}
// The as... accessors expect the matching is... check to have passed; on another kind of value the
// JSON library throws instead of returning a default.
bool FieldNode::asBool() const {
    return _value->get<bool>();
}
// Integers convert too, so a float field may be written as 2 or 2.0.
double FieldNode::asDouble() const {
    return _value->get<double>();
}
long long FieldNode::asInteger() const {
    // An unsigned value above the signed range is clamped, not wrapped. 18446744073709551615 comes
    // back as 9223372036854775807, which a caller's range check then rejects; a plain cast would
    // give -1, which could pass for a valid small number.
    if (_value->is_number_unsigned()) {
        const auto u = _value->get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    return _value->get<long long>();
}
// The reference points into the JSON document, so it lives only as long as the document does.
const std::string& FieldNode::asString() const {
    return _value->get_ref<const std::string&>();
}
// Counts elements of a list or members of an object. A string counts as 1 whatever its length, and
// null as 0, so check the kind before reading meaning into the number.
size_t FieldNode::size() const {
    return _value->size();
}
// The index must be below size(); callers here loop up to it.
FieldNode FieldNode::operator[](size_t index) const {
    return FieldNode((*_value)[index]);
}
bool FieldNode::Has(std::string_view key) const {
    return _value->is_object() && _value->contains(std::string(key));
}
// Throws if the key is absent, so ask Has first. Each lookup by key scans the members in order.
FieldNode FieldNode::Member(std::string_view key) const {
    return FieldNode(_value->at(std::string(key)));
}
// Gives an empty list for anything but an object, so callers may ask without checking the kind.
std::vector<std::string> FieldNode::Keys() const {
    std::vector<std::string> keys;
    if (!_value->is_object())
        return keys;
    for (auto it = _value->begin(); it != _value->end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Phrases the kind with its article so that it fits straight after "got " in an error message.
std::string FieldNode::KindName() const {
    switch (_value->type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

namespace {
// Appends compact JSON of `value` to `out` until it holds `limit` characters; never walks further
// than it prints, so a value nested a million deep costs no more than a short one.
void AppendBounded(const json& value, std::string& out, size_t limit) {
    if (out.size() >= limit)
        return;
    // Each nested level writes its opening bracket before going deeper, so the recursion can be no
    // deeper than `limit` calls however deep the value is.
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const json& item : value) {
            // Leaving here skips the closing bracket. That never shows, because output that
            // reached the limit is long enough for Text to cut it and add dots.
            if (out.size() >= limit)
                return;
            if (!first)
                out += ',';
            first = false;
            AppendBounded(item, out, limit);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (out.size() >= limit)
                return;
            if (!first)
                out += ',';
            first = false;
            // The replace handler turns invalid UTF-8 into a substitute character. The default
            // handler would throw, and this text is often being built to report an error already.
            out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
            out += ':';
            AppendBounded(it.value(), out, limit);
        }
        out += '}';
    } else if (value.is_string() && value.get_ref<const std::string&>().size() > limit) {
        // Cut before escaping, so a huge string costs only `limit` bytes of work; with its quotes
        // the result still passes the limit and Text marks it as shortened.
        out += json(value.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}
}  // namespace

// Gives at most 60 bytes. The limit passed down is 61, one more than may be shown, so a value of
// exactly 60 bytes appears whole while anything longer reaches 61 and becomes its first 57 bytes
// plus three dots.
std::string FieldNode::Text() const {
    const size_t shown = 57;
    std::string text;
    AppendBounded(*_value, text, shown + 4);
    if (text.size() > shown + 3)
        text = text.substr(0, shown) + "...";
    return text;
}

// The value itself is at depth 0, and a container at depth `levels` is one too many. With levels =
// 1, [1, 2] passes and [[1]] does not, since the inner list sits at depth 1. Scalars never count.
bool FieldNode::NestsDeeperThan(int levels) const {
    // Depth-first over containers only, with an explicit stack that never grows past `levels`.
    struct Entry {
        const nlohmann::ordered_json* value;
        int depth;
    };
    std::vector<Entry> stack{{_value, 0}};
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        if (!e.value->is_structured())
            continue;
        if (e.depth >= levels)
            return true;
        for (const nlohmann::ordered_json& item : *e.value) {
            if (item.is_structured())
                stack.push_back({&item, e.depth + 1});
        }
    }
    return false;
}

// --- errors and context

std::string ContentError::ToString() const {
    // Empty parts leave no stray separator: an error without an object or field prints as "file:
    // message", a full one as "file: object: field: message".
    std::string text = file;
    for (const std::string* part : {&objectPath, &field, &message}) {
        if (part->empty())
            continue;
        if (!text.empty())
            text += ": ";
        text += *part;
    }
    return text;
}

// Segments are joined by dots, except that an index attaches directly: "points", "[2]", "x" give
// "points[2].x". The empty() test comes first because front() on an empty string is undefined.
std::string FieldContext::fieldPath() const {
    std::string path;
    for (const std::string& segment : _fieldStack) {
        if (!path.empty() && (segment.empty() || segment.front() != '['))
            path += '.';
        path += segment;
    }
    return path;
}

// Adds one segment to the path for as long as the Scope lives. Scopes on one context must end in
// the reverse order of their start, because the destructor removes whatever segment is last.
FieldContext::Scope::Scope(FieldContext& context, std::string segment) : _context(context) {
    _context._fieldStack.push_back(std::move(segment));
}

FieldContext::Scope::~Scope() {
    _context._fieldStack.pop_back();
}

void FieldContext::Error(std::string message) {
    // A file with a million faults gets a readable report, not a million lines.
    if (_errors.size() > kMaxErrors)
        return;
    // The notice takes the slot after the last real error, which makes the size exceed kMaxErrors
    // and the test above drop all later calls. It carries no object or field, as it stands for the
    // whole file.
    if (_errors.size() == kMaxErrors) {
        _errors.push_back(ContentError{
            _file, {}, {}, fmt::format("more than {} errors; the rest are not shown", kMaxErrors)});
        return;
    }
    _errors.push_back(ContentError{_file, _objectPath, fieldPath(), std::move(message)});
}

// Records the file, object and field path now, because the scopes that form the path are gone by
// the time the reference is resolved. The message is left empty until then.
void FieldContext::DeferReference(std::string path, Binder bind) {
    _pending.push_back(Pending{ContentError{_file, _objectPath, fieldPath(), {}}, std::move(path),
                               std::move(bind)});
}

void FieldContext::ResolveReferences(
    const std::function<std::vector<SceneObject*>(std::string_view)>& find) {
    // The queue is taken out before the loop, so a binder that defers another reference adds to a
    // fresh list rather than to the one being iterated. Such an entry waits for the next call.
    std::vector<Pending> pending;
    pending.swap(_pending);
    for (Pending& p : pending) {
        const std::vector<SceneObject*> found = find(p.path);
        std::string message;
        if (found.empty()) {
            message = fmt::format("no object at path '{}'", p.path);
        } else if (found.size() > 1) {
            message = fmt::format("path '{}' names {} objects; a reference needs a unique path",
                                  p.path, found.size());
        } else {
            // A binder returns an empty string on success, or the reason why the object found does
            // not suit.
            message = p.bind(*found.front());
        }
        if (!message.empty()) {
            p.where.message = std::move(message);
            // Pushed directly rather than through Error, which would attach the context's current
            // position instead of the one saved with the reference.
            _errors.push_back(std::move(p.where));
        }
    }
}

// Reports the failure itself, so a caller that gets null needs no message of its own.
SceneObject* FieldContext::Prefab(std::string_view file) {
    Error(fmt::format("prefab '{}' cannot be loaded here", file));
    return nullptr;
}

// Knows just the name "Default"; for other names the empty result lets the caller report the item
// with its position.
std::optional<int> FieldContext::LayerByName(std::string_view name) const {
    if (name == "Default")
        return 0;
    return std::nullopt;
}

// --- measures

namespace {
// The largest magnitude allowed for a kind of quantity, and the words that name it in an error.
struct MeasureInfo {
    double limit;
    std::string_view name;
};
// Far beyond what a level uses, well inside what floats and the physics library compute with.
constexpr MeasureInfo kMeasures[] = {
    {1'000'000, "a number"},           // Number
    {100'000, "a position (m)"},       // Position
    {10'000, "a size (m)"},            // Size
    {10'000, "a speed (per second)"},  // Speed
    {100'000, "a force"},              // Force
    {3'600, "a duration (s)"},         // Duration
    {3'600, "an angle (degrees)"},     // Angle
    {1'000, "a ratio"},                // Ratio
};
// Rows are picked by the enum's value, so they must stand in its order, with Ratio last. This
// catches a missing or extra row but not two rows swapped.
static_assert(std::size(kMeasures) == static_cast<size_t>(FieldMeasure::Ratio) + 1);
}  // namespace

double MeasureLimit(FieldMeasure m) {
    return kMeasures[static_cast<size_t>(m)].limit;
}

std::string_view MeasureName(FieldMeasure m) {
    return kMeasures[static_cast<size_t>(m)].name;
}

// --- tables

FieldBuilder& FieldBuilder::Measures(FieldMeasure measure) {
    _info.measure = measure;
    return *this;
}

FieldBuilder& FieldBuilder::Range(double min, double max) {
    _info.min = min;
    _info.max = max;
    return *this;
}
FieldBuilder& FieldBuilder::Min(double min) {
    _info.min = min;
    return *this;
}
FieldBuilder& FieldBuilder::Max(double max) {
    _info.max = max;
    return *this;
}
// Makes the lower bound exclusive: Above(0) rejects 0, which Min(0) accepts. The flag stays set if
// Min or Range is chained afterwards.
FieldBuilder& FieldBuilder::Above(double min) {
    _info.min = min;
    _info.minExclusive = true;
    return *this;
}
FieldBuilder& FieldBuilder::MaxItems(size_t count) {
    _info.maxItems = count;
    return *this;
}
FieldBuilder& FieldBuilder::Required() {
    _info.required = true;
    return *this;
}

FieldInfo& FieldTableBase::AddField(FieldInfo info) {
    _fields.push_back(std::move(info));
    return _fields.back();
}

// The first entry with the name wins. A second one with the same name would never be read from
// content, though Copy, Remap and Dump would still visit it.
const FieldInfo* FieldTableBase::Find(std::string_view name) const {
    for (const FieldInfo& f : _fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// Returns false if a member or a required field was at fault, but still visits the rest; fields
// that read well keep their new values even then. `owner` must point to the type this table
// describes, since the void pointer cannot be checked.
bool FieldTableBase::Read(void* owner, const FieldNode& object, FieldContext& context,
                          const std::vector<std::string_view>& ignored, bool requireAll) const {
    bool ok = true;
    // For a value that is not an object the loop below runs zero times, and each required field is
    // then reported as missing if requireAll is set.
    const json& members = object.json();
    // Members in file order, each visited once (a lookup by key is linear in ordered JSON).
    for (auto it = members.begin(); members.is_object() && it != members.end(); ++it) {
        const std::string& key = it.key();
        // Lets content carry notes: a key such as "// speed" is passed over instead of being
        // reported as unknown.
        if (key.starts_with("//"))
            continue;
        bool skip = false;
        // Ignored keys are neither read nor reported as unknown, which leaves them to the caller.
        for (std::string_view i : ignored)
            skip = skip || key == i;
        if (skip)
            continue;
        // Holds the key on the path until the end of this round, so errors raised inside the codec
        // are placed under it.
        FieldContext::Scope scope(context, key);
        const FieldInfo* info = Find(key);
        if (info == nullptr) {
            context.Error(fmt::format("unknown field of {}", _typeName));
            ok = false;
            continue;
        }
        const FieldNode value(it.value());
        // Tested before the field's reader sees the value, so a reader that recurses into nested
        // lists has a bounded depth.
        if (value.NestsDeeperThan(kMaxValueNesting)) {
            context.Error(
                fmt::format("{} nests lists and objects deeper than {} levels; no field "
                            "needs more",
                            value.Text(), kMaxValueNesting));
            ok = false;
            continue;
        }
        // The read call stands first on purpose: with `ok && ...` one earlier failure would stop
        // all later fields from being read and checked.
        ok = info->read(owner, value, context) && ok;
    }
    for (const FieldInfo& f : _fields) {
        // Without requireAll an object may give only some of its fields; those it leaves out keep
        // what the owner already holds.
        if (requireAll && f.required && !object.Has(f.name)) {
            // The loop above never entered this name, so it needs its own scope for the error to
            // show which field is missing.
            FieldContext::Scope scope(context, f.name);
            context.Error(fmt::format("required field of {} is missing", _typeName));
            ok = false;
        }
    }
    return ok;
}

// Both pointers must be to objects of the type this table describes; each field's own function
// does the copying.
void FieldTableBase::Copy(const void* from, void* to) const {
    for (const FieldInfo& f : _fields)
        f.copy(from, to);
}

void FieldTableBase::Remap(void* owner, const ObjectRemap& remap) const {
    for (const FieldInfo& f : _fields)
        f.remap(owner, remap);
}

std::string FieldTableBase::Dump(const void* owner) const {
    std::string text = "{";
    for (size_t i = 0; i < _fields.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += fields_detail::DumpString(_fields[i].name) + ": " + _fields[i].dump(owner);
    }
    return text + "}";
}

// --- value kinds

namespace fields_detail {

bool CheckItemCount(const FieldNode& node, const FieldInfo& info, FieldContext& context) {
    // Anything but a list passes, so that a wrong kind is reported as such by the reader and not
    // as a count. A list of exactly maxItems is accepted.
    if (!info.maxItems || !node.isArray() || node.size() <= *info.maxItems)
        return true;
    context.Error(fmt::format("{} items; at most {}", node.size(), *info.maxItems));
    return false;
}

// Applies the measure's limit, then the minimum, then the maximum, and reports only the first that
// fails. Bounds that are not set are skipped.
bool CheckRange(double value, const FieldInfo& info, FieldContext& context, bool isFloat) {
    // A float is printed as a float, so 0.1 reads as 0.1 in the message; widened to double it
    // would read 0.10000000149011612.
    const std::string shown = isFloat ? DumpFloat(static_cast<float>(value)) : DumpNumber(value);
    // Written as a negated <= so that NaN, for which every ordered comparison is false, is
    // rejected along with values that are too large.
    if (info.measure && !(std::fabs(value) <= MeasureLimit(*info.measure))) {
        const std::string limit = DumpNumber(MeasureLimit(*info.measure));
        context.Error(fmt::format("{} is outside [-{}, {}], the limit for {}", shown, limit, limit,
                                  MeasureName(*info.measure)));
        return false;
    }
    // Comes before the inclusive test so that a value equal to an exclusive minimum is refused,
    // and with wording that says why.
    if (info.min && info.minExclusive && value <= *info.min) {
        context.Error(fmt::format("{} must be above {}", shown, DumpNumber(*info.min)));
        return false;
    }
    if (info.min && value < *info.min) {
        context.Error(fmt::format("{} is below the minimum {}", shown, DumpNumber(*info.min)));
        return false;
    }
    if (info.max && value > *info.max) {
        context.Error(fmt::format("{} is above the maximum {}", shown, DumpNumber(*info.max)));
        return false;
    }
    return true;
}

std::string IndexSegment(size_t index) {
    return fmt::format("[{}]", index);
}

std::string DumpNumber(double value) {
    // JSON has no way to write infinity or NaN, so they become null.
    if (!std::isfinite(value))
        return "null";
    return fmt::format("{}", value);
}

// Kept apart from DumpNumber because the shortest text that restores a float is shorter than the
// one that restores the same value as a double.
std::string DumpFloat(float value) {
    if (!std::isfinite(value))
        return "null";
    return fmt::format("{}", value);
}

std::string DumpString(std::string_view text) {
    return json(std::string(text)).dump();
}

// Accepts a member's exact name or its number. `out` is written only on a match, and a number that
// belongs to no member is refused like an unknown name.
bool ReadEnumName(const FieldNode& node, std::string_view enumName,
                  const std::vector<std::pair<long long, std::string_view>>& members,
                  long long& out, FieldContext& context) {
    if (node.isString()) {
        for (const auto& [value, name] : members) {
            if (name == node.asString()) {
                out = value;
                return true;
            }
        }
    } else if (node.isInteger()) {
        for (const auto& [value, name] : members) {
            if (value == node.asInteger()) {
                out = value;
                return true;
            }
        }
    } else {
        context.Error(fmt::format("expected an {} member name, got {}", enumName, node.KindName()));
        return false;
    }
    // Reached by strings and integers that matched nothing; the message lists the accepted names.
    std::string names;
    for (const auto& member : members) {
        if (!names.empty())
            names += ", ";
        names += member.second;
    }
    context.Error(fmt::format("{} is not one of {}", node.Text(), names));
    return false;
}

// An empty view means that no member has this value. If two names share a value, the first listed
// is given.
std::string_view EnumMemberName(
    long long value, const std::vector<std::pair<long long, std::string_view>>& members) {
    for (const auto& [v, name] : members) {
        if (v == value)
            return name;
    }
    return {};
}

// On success there are three outcomes: null leaves both outputs empty, a string fills `path` for
// later lookup, and {"prefab": FILE} fills `now` at once. Callers tell them apart by testing `now`
// and then `path`.
bool ReadReferenceTarget(const FieldNode& node, SceneObject*& now, std::string& path,
                         FieldContext& context) {
    now = nullptr;
    path.clear();
    if (node.isNull())
        return true;
    if (node.isString()) {
        // An empty path has to be an error here, since an empty `path` on success already means
        // that no object was asked for.
        if (node.asString().empty()) {
            context.Error("an empty reference path; use null for none");
            return false;
        }
        path = node.asString();
        return true;
    }
    // The object must have "prefab" as its sole key, so an extra or misspelt key beside it is
    // reported instead of being dropped.
    if (node.isObject() && node.Has("prefab") && node.Member("prefab").isString() &&
        node.Keys().size() == 1) {
        now = context.Prefab(node.Member("prefab").asString());
        return now != nullptr;
    }
    context.Error(
        fmt::format("expected an object path, null or {{\"prefab\": FILE}}, got {}", node.Text()));
    return false;
}

bool ReadObjectReference(const FieldNode& node, Ref<SceneObject>& out, FieldContext& context) {
    // Cleared before reading, so a failed or still unresolved reference is null rather than a
    // leftover from an earlier value.
    out = nullptr;
    SceneObject* now = nullptr;
    std::string path;
    if (!ReadReferenceTarget(node, now, path, context))
        return false;
    if (now != nullptr) {
        out = now;
    } else if (!path.empty()) {
        // The binder keeps the address of the field, so the object that holds it must not move or
        // be destroyed before ResolveReferences runs.
        Ref<SceneObject>* target = &out;
        context.DeferReference(std::move(path), [target](SceneObject& o) {
            *target = &o;
            return std::string();
        });
    }
    return true;
}

// Describes the target for a reader of the dump: a path for a scene object, "prefab:" and a path
// for a template, "path [Type]" for a component. Null and destroyed objects give null. The last
// two forms are not ones that ReadReferenceTarget would take back as such.
std::string DumpReference(const Object* object) {
    if (object == nullptr || !object->alive())
        return "null";
    if (const auto* o = dynamic_cast<const SceneObject*>(object)) {
        return DumpString(o->isTemplate() ? "prefab:" + o->path() : o->path());
    }
    if (const auto* c = dynamic_cast<const Component*>(object)) {
        return DumpString(c->sceneObject().path() + " [" + std::string(c->TypeName()) + "]");
    }
    return "null";
}

std::string MissingComponent(const SceneObject& object, std::string_view typeName) {
    return fmt::format("'{}' has no {} component", object.path(), typeName);
}

namespace {
// A number that a float holds; converting one beyond its range is undefined behaviour.
bool ToFloat(double value, float& out, FieldContext& context) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        context.Error(fmt::format("{} does not fit a float", value));
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Fills `out` with exactly `count` floats. A failure part way may leave the first ones written,
// which is why the callers pass a local array and assign the field only on success.
bool ReadFloats(const FieldNode& node, float* out, size_t count, std::string_view kind,
                FieldContext& context) {
    if (!node.isArray() || node.size() != count) {
        context.Error(fmt::format("expected {} as a list of {} numbers, got {}", kind, count,
                                  node.isArray() ? node.Text() : node.KindName()));
        return false;
    }
    // All items are checked for kind before one is converted, because asDouble throws on a value
    // that is not a number.
    for (size_t i = 0; i < count; ++i) {
        if (!node[i].isNumber()) {
            context.Error(fmt::format("expected {} as a list of {} numbers, got {}", kind, count,
                                      node.Text()));
            return false;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (!ToFloat(node[i].asDouble(), out[i], context))
            return false;
    }
    return true;
}
}  // namespace

}  // namespace fields_detail

bool FieldCodec<bool>::Read(const FieldNode& node, bool& out, FieldContext& context) {
    if (!node.isBool()) {
        context.Error("expected true or false, got " + node.KindName());
        return false;
    }
    out = node.asBool();
    return true;
}

bool FieldCodec<int>::Read(const FieldNode& node, int& out, FieldContext& context) {
    if (!node.isInteger()) {
        // A number with a fraction is shown by its text, so 2.5 gives "got 2.5" rather than the
        // puzzling "got a number".
        context.Error("expected an integer, got " +
                      (node.isNumber() ? node.Text() : node.KindName()));
        return false;
    }
    const long long v = node.asInteger();
    // Checked while still a long long; after the cast a large value would already have become a
    // different int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        context.Error(fmt::format("{} does not fit a 32-bit integer", v));
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool FieldCodec<float>::Read(const FieldNode& node, float& out, FieldContext& context) {
    if (!node.isNumber()) {
        context.Error("expected a number, got " + node.KindName());
        return false;
    }
    return fields_detail::ToFloat(node.asDouble(), out, context);
}

bool FieldCodec<double>::Read(const FieldNode& node, double& out, FieldContext& context) {
    if (!node.isNumber()) {
        context.Error("expected a number, got " + node.KindName());
        return false;
    }
    out = node.asDouble();
    return true;
}

bool FieldCodec<std::string>::Read(const FieldNode& node, std::string& out, FieldContext& context) {
    if (!node.isString()) {
        context.Error("expected a string, got " + node.KindName());
        return false;
    }
    out = node.asString();
    return true;
}

bool FieldCodec<Vec2>::Read(const FieldNode& node, Vec2& out, FieldContext& context) {
    float v[2];
    if (!fields_detail::ReadFloats(node, v, 2, "a Vec2", context))
        return false;
    out = {v[0], v[1]};
    return true;
}
std::string FieldCodec<Vec2>::Dump(Vec2 v) {
    return fmt::format("[{}, {}]", fields_detail::DumpFloat(v.x), fields_detail::DumpFloat(v.y));
}

bool FieldCodec<Vec3>::Read(const FieldNode& node, Vec3& out, FieldContext& context) {
    float v[3];
    if (!fields_detail::ReadFloats(node, v, 3, "a Vec3", context))
        return false;
    out = {v[0], v[1], v[2]};
    return true;
}
std::string FieldCodec<Vec3>::Dump(Vec3 v) {
    return fmt::format("[{}, {}, {}]", fields_detail::DumpFloat(v.x), fields_detail::DumpFloat(v.y),
                       fields_detail::DumpFloat(v.z));
}

bool FieldCodec<Quat>::Read(const FieldNode& node, Quat& out, FieldContext& context) {
    float v[3];
    if (!fields_detail::ReadFloats(node, v, 3, "a rotation in Euler degrees", context))
        return false;
    // Read is not handed the field's own FieldInfo, so this one, built on first use, carries the
    // angle limit of 3600 degrees: 720 is accepted, 7200 is not.
    static const FieldInfo angle = [] {
        FieldInfo info;
        info.measure = FieldMeasure::Angle;
        return info;
    }();
    for (float a : v) {
        if (!fields_detail::CheckRange(a, angle, context, true))
            return false;
    }
    out = Quat::Euler(v[0], v[1], v[2]);
    return true;
}
std::string FieldCodec<Quat>::Dump(Quat v) {
    // The trip through a quaternion leaves small errors, so 44.999996 is rounded to a thousandth
    // and printed as 45.
    const Vec3 e = v.eulerAngles();
    // Rounded so that a rotation read from whole degrees dumps as it was written.
    auto round = [](float a) { return std::round(a * 1000.0f) / 1000.0f; };
    return FieldCodec<Vec3>::Dump({round(e.x), round(e.y), round(e.z)});
}

bool FieldCodec<Color>::Read(const FieldNode& node, Color& out, FieldContext& context) {
    if (node.isString()) {
        if (Color::FromHex(node.asString().c_str(), out))
            return true;
        context.Error(fmt::format("{} is not a colour of the form \"#RRGGBB\" or \"#RRGGBBAA\"",
                                  node.Text()));
        return false;
    }
    if (node.isArray() && (node.size() == 3 || node.size() == 4)) {
        // Alpha starts at 1, so a list of three components gives an opaque colour; the range check
        // below covers the default as well.
        float v[4] = {0, 0, 0, 1};
        if (!fields_detail::ReadFloats(node, v, node.size(), "a colour", context))
            return false;
        for (float c : v) {
            if (c < 0.0f || c > 1.0f) {
                context.Error(
                    fmt::format("colour components lie from 0 to 1, got {}", node.Text()));
                return false;
            }
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    context.Error(
        fmt::format("expected a colour (\"#RRGGBB[AA]\" or [r, g, b, a]), got {}", node.Text()));
    return false;
}
std::string FieldCodec<Color>::Dump(Color v) {
    // Clamped first so that each component fits two hex digits, then rounded to the nearest step:
    // 0.5 gives 127.5, which becomes 128 and prints as 80.
    auto byte = [](float c) { return static_cast<int>(std::lround(MathF::Clamp01(c) * 255.0f)); };
    return fmt::format("\"#{:02X}{:02X}{:02X}{:02X}\"", byte(v.r), byte(v.g), byte(v.b), byte(v.a));
}

// A bare integer is the mask itself, while integers in a list are layer numbers: 5 has bits 0 and
// 2 set and so means layers 0 and 2, but [5] means layer 5 alone.
bool FieldCodec<LayerMask>::Read(const FieldNode& node, LayerMask& out, FieldContext& context) {
    if (node.isInteger()) {
        const long long v = node.asInteger();
        if (v < 0 || v > 0xFFFFFFFFll) {
            context.Error(fmt::format("{} is not a 32-bit layer mask", v));
            return false;
        }
        // Goes through uint32_t so that all 32 bits survive in the signed field: 4294967295 is
        // stored as -1, with every layer set.
        out.value = static_cast<int>(static_cast<uint32_t>(v));
        return true;
    }
    if (!node.isArray()) {
        context.Error("expected a list of layer names or numbers, got " + node.KindName());
        return false;
    }
    LayerMask mask;
    bool ok = true;
    for (size_t i = 0; i < node.size(); ++i) {
        FieldContext::Scope scope(context, fmt::format("[{}]", i));
        const FieldNode item = node[i];
        std::optional<int> layer;
        if (item.isInteger() && item.asInteger() >= 0 && item.asInteger() < 32) {
            layer = static_cast<int>(item.asInteger());
        } else if (item.isString()) {
            layer = context.LayerByName(item.asString());
        }
        if (!layer) {
            context.Error(
                fmt::format("{} is not a layer name or a number from 0 to 31", item.Text()));
            // The loop goes on so that each bad item is reported under its own index; `out` is
            // then left as it was.
            ok = false;
            continue;
        }
        // The shift is done unsigned because layer 31 would land on the sign bit of an int.
        mask.value |= static_cast<int>(1u << *layer);
    }
    if (ok)
        out = mask;
    return ok;
}
// Writes layer numbers in rising order, a form that Read accepts; a mask of 5 prints as [0, 2].
std::string FieldCodec<LayerMask>::Dump(LayerMask v) {
    std::string text = "[";
    for (int layer = 0; layer < 32; ++layer) {
        if (!v.Contains(layer))
            continue;
        // A size above 1 means that something already follows the opening bracket, so a comma is
        // due.
        if (text.size() > 1)
            text += ", ";
        text += std::to_string(layer);
    }
    return text + "]";
}

// --- registry

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    for (const Entry& e : _entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// A component whose type is not registered, or is registered without a table, prints as an empty
// object rather than failing.
std::string DumpComponentFields(const Component& component, const ComponentRegistry& registry) {
    const ComponentRegistry::Entry* entry = registry.Find(component.TypeName());
    if (entry == nullptr || entry->fields == nullptr)
        return "{}";
    // The table's functions work on the pointer that `owner` returns, not on the address of the
    // Component. The cast is needed because `owner` takes a mutable component; Dump itself
    // receives the result as const.
    return entry->fields->Dump(entry->owner(const_cast<Component&>(component)));
}
