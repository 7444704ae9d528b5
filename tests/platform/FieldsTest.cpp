/*
 * Exercises the field tables that read components and records from JSON, report bad content, carry
 * values into copies and dump them as text. Everything registers the kinds of field under test,
 * with Stop as a record inside a list and Marker as a component to point at. The fixture's Read
 * works in two phases, first the values and then the references by path, and returns the errors of
 * both. The tests check those errors or the resulting members, then follow the same fields through
 * Instantiate and Dump.
 */
#include "platform/Fields.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"

namespace {
// The values have gaps, so a name's position in the table (0, 1, 2) differs from its value (0, 5,
// 10). Storing the position instead of the value would turn "Red" into 2 and fail the tests.
enum class Tint { None = 0, Blue = 5, Red = 10 };
}  // namespace
// Enum name tables live at global scope, where the template is.
TL_ENUM_NAMES(Tint, {Tint::None, "None"}, {Tint::Blue, "Blue"}, {Tint::Red, "Red"});

namespace {

// Must stay an aggregate with its members in this order: the copy test builds one as
// Stop{Tint::Blue, 4, &child}.
struct Stop {
    Tint tint = Tint::None;
    int count = 1;
    Ref<SceneObject> target;
    TL_RECORD_FIELDS(Stop, t) {
        t.Field("tint", &Stop::tint);
        t.Field("count", &Stop::count).Min(0);
        t.Field("target", &Stop::target);
    }
};

class Marker : public Component {
    TL_COMPONENT(Marker)
    int id = 0;
    TL_FIELDS(Marker, t) { t.Field("id", &Marker::id); }
};

// The defaults differ from the values in ReadsEveryKind, so a field that is silently skipped shows
// up as a failed comparison.
class Everything : public Component {
    TL_COMPONENT(Everything)
    bool flag = false;
    int count = 3;
    float speed = 1.5f;
    double percent = 0.25;
    std::string label = "none";
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint = Color::white();
    Tint team = Tint::None;
    LayerMask mask;
    Ref<SceneObject> other;
    // JSON names the object, not the component: "Cart" binds to the Marker found on Cart, and an
    // object without one is an error.
    Ref<Marker> marker;
    std::vector<float> steps;
    std::vector<Stop> stops;
    TL_FIELDS(Everything, t) {
        t.Field("flag", &Everything::flag);
        t.Field("count", &Everything::count).Range(0, 10);
        t.Field("speed", &Everything::speed).Range(0, 100);
        t.Field("percent", &Everything::percent).Range(0, 1);
        t.Field("label", &Everything::label);
        t.Field("size", &Everything::size);
        t.Field("offset", &Everything::offset);
        t.Field("turn", &Everything::turn);
        t.Field("tint", &Everything::tint);
        t.Field("team", &Everything::team);
        t.Field("mask", &Everything::mask);
        t.Field("other", &Everything::other);
        t.Field("marker", &Everything::marker);
        // On a list the limit applies to each element, so [1, -2] is reported at steps[1] rather
        // than at steps.
        t.Field("steps", &Everything::steps).Min(0);
        t.Field("stops", &Everything::stops);
    }

    // Run-time state, not a field: a copy must start without it.
    int _framesSeen = 0;
};

class FieldsTest : public ::testing::Test {
protected:
    // Reads `text` into `target` and binds its references among `candidates` by name.
    std::vector<ContentError> Read(const std::string& text, Everything& target,
                                   std::vector<SceneObject*> candidates = {}) {
        // ordered_json keeps the keys in the order written, which lets a test expect its errors in
        // that same order.
        const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text);
        FieldContext context("test.json");
        context.SetObjectPath("Root");
        // Supplies the leading "Everything" of each reported field path, as in "Everything.count",
        // so it has to be open while the fields are read.
        FieldContext::Scope scope(context, "Everything");
        FieldsOf<Everything>().Read(&target, FieldNode(value), context);
        // Errors such as "no object at path" can only arise here, where the candidates are first
        // consulted, so the error list is taken afterwards. With no candidates, any path in the
        // JSON fails to bind.
        context.ResolveReferences([&](std::string_view path) {
            std::vector<SceneObject*> found;
            for (SceneObject* o : candidates) {
                if (o->path() == path)
                    found.push_back(o);
            }
            return found;
        });
        return context.errors();
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own engine.
    Engine engine;
};

// Also covers what a reader must tolerate: the "//" key is skipped without an "unknown field"
// error, and an empty record {} is valid.
TEST_F(FieldsTest, ReadsEveryKind) {
    SceneObject& holder = CreateTemplate("Holder");
    SceneObject& cart = CreateTemplate("Cart");
    Marker& marker = cart.AddComponent<Marker>();
    Everything& e = holder.AddComponent<Everything>();
    const auto errors = Read(R"({
        "//": "a comment",
        "flag": true, "count": 7, "speed": 12.5, "percent": 0.75, "label": "hello",
        "size": [1, 2], "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#FF000080",
        "team": "Red", "mask": ["Default", 8, 9], "other": "Cart", "marker": "Cart",
        "steps": [0.5, 1.5], "stops": [{"tint": "Blue", "count": 2, "target": "Cart"}, {}]
    })",
                             e, {&holder, &cart});
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, 7);
    EXPECT_FLOAT_EQ(e.speed, 12.5f);
    EXPECT_DOUBLE_EQ(e.percent, 0.75);
    EXPECT_EQ(e.label, "hello");
    EXPECT_EQ(e.size, Vec2(1, 2));
    EXPECT_EQ(e.offset, Vec3(1, 2, 3));
    // Compared as an angle between rotations, because q and -q describe the same turn and the
    // Euler conversion rounds.
    EXPECT_NEAR(Quat::Angle(e.turn, Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(e.tint.r, 1.0f);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e.tint.a, 128.0f / 255.0f, 1e-4f);
    EXPECT_EQ(e.team, Tint::Red);
    // A mask list may mix layer names and numbers; "Default" stands for layer 0 here.
    EXPECT_EQ(e.mask, LayerMask::Of({0, 8, 9}));
    EXPECT_EQ(e.other.get(), &cart);
    EXPECT_EQ(e.marker.get(), &marker);
    EXPECT_EQ(e.steps, (std::vector<float>{0.5f, 1.5f}));
    ASSERT_EQ(e.stops.size(), 2u);
    EXPECT_EQ(e.stops[0].tint, Tint::Blue);
    EXPECT_EQ(e.stops[0].count, 2);
    EXPECT_EQ(e.stops[0].target.get(), &cart);
    EXPECT_EQ(e.stops[1].count, 1) << "a record's missing fields keep their defaults";
}

TEST_F(FieldsTest, UnsetFieldsKeepTheirDefaults) {
    Everything& e = CreateTemplate("Holder").AddComponent<Everything>();
    ASSERT_TRUE(Read(R"({"speed": 4})", e).empty());
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.label, "none");
    EXPECT_EQ(e.tint, Color::white());
    // The registration of count states no default, so the text "3" has to come from the member's
    // own initialiser.
    EXPECT_EQ(FieldsOf<Everything>().Find("count")->defaultText, "3");
}

// Each case holds exactly one mistake, and the size check demands exactly one error, so a fault
// that is reported twice fails as well.
TEST_F(FieldsTest, ReportsEachBadValueWithItsFieldPath) {
    struct Case {
        const char* json;
        const char* field;
        const char* message;
    };
    // Some inputs break two rules but must give one error: 1e300 is over the maximum of 100, yet
    // only the float overflow is reported, since a float ends near 3.4e38. Indices in the paths
    // count from 0, so the second stop is stops[1].
    const Case cases[] = {
        {R"({"speeed": 1})", "Everything.speeed", "unknown field of Everything"},
        {R"({"flag": 1})", "Everything.flag", "expected true or false, got an integer"},
        {R"({"count": 1.5})", "Everything.count", "expected an integer, got 1.5"},
        {R"({"count": 11})", "Everything.count", "11 is above the maximum 10"},
        {R"({"speed": -1})", "Everything.speed", "-1 is below the minimum 0"},
        {R"({"speed": 1e300})", "Everything.speed", "does not fit a float"},
        {R"({"offset": [0, 1e39, 0]})", "Everything.offset", "does not fit a float"},
        {R"({"label": 3})", "Everything.label", "expected a string, got an integer"},
        {R"({"offset": [1, 2]})", "Everything.offset", "expected a Vec3 as a list of 3 numbers"},
        {R"({"tint": "red"})", "Everything.tint", "is not a colour of the form"},
        {R"({"tint": [2, 0, 0]})", "Everything.tint", "colour components lie from 0 to 1"},
        {R"({"team": "Purple"})", "Everything.team", "\"Purple\" is not one of None, Blue, Red"},
        {R"({"mask": ["Nowhere"]})", "Everything.mask[0]", "is not a layer name"},
        {R"({"other": "Missing"})", "Everything.other", "no object at path 'Missing'"},
        {R"({"other": 5})", "Everything.other", "expected an object path"},
        {R"({"marker": "Holder"})", "Everything.marker", "'Holder' has no Marker component"},
        {R"({"steps": [1, -2]})", "Everything.steps[1]", "-2 is below the minimum 0"},
        {R"({"stops": [{}, {"count": -1}]})", "Everything.stops[1].count", "below the minimum 0"},
        {R"({"stops": [{"tnt": "Blue"}]})", "Everything.stops[0].tnt", "unknown field of Stop"},
        {R"({"stops": {}})", "Everything.stops", "expected a list, got an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Only this round's holder is passed as a candidate, so the path "Holder" has a single
        // match whatever the earlier rounds created.
        SceneObject& holder = CreateTemplate("Holder");
        Everything& e = holder.AddComponent<Everything>();
        const auto errors = Read(c.json, e, {&holder});
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].file, "test.json");
        EXPECT_EQ(errors[0].objectPath, "Root");
        EXPECT_EQ(errors[0].field, c.field);
        // Matches a part of the message, so the table can leave out the surrounding wording.
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

// Reading goes on after a bad value. The three errors follow the order of the keys, which puts the
// unknown "nope" at index 2.
TEST_F(FieldsTest, ReportsEveryErrorNotOnlyTheFirst) {
    Everything& e = CreateTemplate("Holder").AddComponent<Everything>();
    const auto errors = Read(R"({"count": -1, "speed": "fast", "nope": 1})", e);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2].ToString(),
              "test.json: Root: Everything.nope: unknown field of Everything");
}

// Sets up one reference out of the hierarchy and two into it, one of them inside a list record,
// since the copy must treat the two sorts differently.
TEST_F(FieldsTest, CopiedTemplateOwnsItsValuesAndStartsFresh) {
    SceneObject& outside = SceneObject::Create("Outside");
    SceneObject& prefab = CreateTemplate("Prefab");
    SceneObject& child = CreateTemplate("Child", &prefab);
    Marker& childMarker = child.AddComponent<Marker>();
    Everything& original = prefab.AddComponent<Everything>();
    original.steps = {1, 2, 3};
    original.stops = {Stop{Tint::Blue, 4, &child}};
    original.other = &outside;
    original.marker = &childMarker;
    original._framesSeen = 99;
    // The enabled state is no registered field, yet the copy must take it over, unlike
    // _framesSeen.
    original.SetEnabled(false);

    SceneObject& copy = Instantiate(prefab);
    auto* copied = copy.GetComponent<Everything>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->steps, original.steps);
    EXPECT_EQ(copied->_framesSeen, 0);
    EXPECT_FALSE(copied->enabled());
    // References inside the copied hierarchy point at the copies; others stay.
    SceneObject* copiedChild = copy.Find("Child");
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_EQ(copied->stops[0].target.get(), copiedChild);
    EXPECT_EQ(copied->marker.get(), copiedChild->GetComponent<Marker>());
    EXPECT_EQ(copied->other.get(), &outside);

    // Changes the copy and then looks at the original: a list shared between the two would show
    // four steps and a count of 7.
    copied->steps.push_back(4);
    copied->stops[0].count = 7;
    EXPECT_EQ(original.steps.size(), 3u);
    EXPECT_EQ(original.stops[0].count, 4);
    EXPECT_EQ(original.stops[0].target.get(), &child);
}

// Goes from JSON to values to text and back again. Fields that the JSON leaves out, such as
// marker, are dumped too and must read back without an error.
TEST_F(FieldsTest, DumpReadsBackToTheSameValues) {
    SceneObject& holder = CreateTemplate("Holder");
    Everything& e = holder.AddComponent<Everything>();
    ASSERT_TRUE(Read(R"({"flag": true, "count": 2, "tint": [0.2, 0.4, 0.6], "team": "Blue",
                         "turn": [10, 20, 30], "mask": [3], "steps": [1], "stops": [{"count": 5}],
                         "other": "Holder"})",
                     e, {&holder})
                    .empty());
    const std::string dumped = FieldsOf<Everything>().Dump(&e);
    EXPECT_NE(dumped.find("\"team\": \"Blue\""), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("\"other\": \"prefab:Holder\""), std::string::npos) << dumped;

    nlohmann::ordered_json reread = nlohmann::ordered_json::parse(dumped);
    // The dump writes the reference as "prefab:Holder", while Read looks candidates up by their
    // plain path, so the reference is put back into that form first.
    reread["other"] = "Holder";
    Everything& again = CreateTemplate("Again").AddComponent<Everything>();
    ASSERT_TRUE(Read(reread.dump(), again, {&holder}).empty());
    // Comparing the two dumps checks all registered fields at once, including the rotation after
    // its trip through text.
    EXPECT_EQ(FieldsOf<Everything>().Dump(&again), dumped);
}

}  // namespace
