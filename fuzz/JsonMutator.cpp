#include "JsonMutator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// Values that find the edges of ranges and of integer and float types.
const json& EdgeNumber(std::mt19937& rng) {
    static const std::vector<json> edges = {
        0,
        -1,
        1,
        2,
        3,
        255,
        256,
        65536,
        2147483647,
        -2147483648LL,
        2147483648LL,
        4294967296LL,
        std::numeric_limits<long long>::max(),
        std::numeric_limits<long long>::min(),
        std::numeric_limits<unsigned long long>::max(),
        0.5,
        -0.5,
        1e-7,
        1e9,
        -1e9,
        1e38,
        3.5e38,
        1e308,
        -1e308,
        std::numeric_limits<double>::denorm_min(),
    };
    return edges[rng() % edges.size()];
}

// Every value of the document, containers first; at most `limit` of them.
void Collect(json& root, std::vector<json*>& out, size_t limit) {
    std::vector<json*> stack{&root};
    while (!stack.empty() && out.size() < limit) {
        json* v = stack.back();
        stack.pop_back();
        out.push_back(v);
        if (v->is_structured()) {
            for (auto it = v->begin(); it != v->end(); ++it)
                stack.push_back(&*it);
        }
    }
}

// Keys and strings of the document: names worth trying elsewhere.
void Words(const std::vector<json*>& values, std::vector<std::string>& out) {
    for (const json* v : values) {
        if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it)
                out.push_back(it.key());
        } else if (v->is_string()) {
            out.push_back(v->get<std::string>());
        }
    }
    if (out.empty())
        out.push_back("name");
}

std::string MutateBytes(std::string text, size_t room) {
    const size_t capacity = std::max<size_t>(text.size() * 2 + 16, 16);
    text.resize(capacity);
    const size_t size =
        LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()),
                         std::min(text.size(), capacity / 2), std::min(capacity, room));
    text.resize(size);
    return text;
}

// Whether `inner` lies within `outer` (a value cannot take a copy of its own part in place).
bool IsInside(const json& inner, const json& outer) {
    if (!outer.is_structured())
        return false;
    std::vector<const json*> stack{&outer};
    while (!stack.empty()) {
        const json* v = stack.back();
        stack.pop_back();
        for (auto it = v->begin(); v->is_structured() && it != v->end(); ++it) {
            if (&*it == &inner)
                return true;
            stack.push_back(&*it);
        }
    }
    return false;
}

void MutateOne(json& root, std::mt19937& rng, size_t room) {
    std::vector<json*> values;
    Collect(root, values, 100'000);
    std::vector<std::string> words;
    Words(values, words);
    const json* other = values[rng() % values.size()];
    const std::string& word = words[rng() % words.size()];
    // Mostly changes that keep a file loadable (a number moved a little, a member dropped, an
    // element repeated, a value swapped for another of its type), so that the readers behind the
    // checks are reached; sometimes changes that break it, so that the checks are tried too.
    static const int weights[] = {2, 16, 1, 1, 1, 6, 1, 6, 1, 1, 1, 3, 2};
    static const int total = [] {
        int sum = 0;
        for (int w : weights)
            sum += w;
        return sum;
    }();
    int pick = static_cast<int>(rng() % static_cast<unsigned>(total));
    int kind = 0;
    while (pick >= weights[kind])
        pick -= weights[kind++];
    // A value the change applies to (a number for a number change, a list to repeat in...).
    auto fits = [kind](const json& x) {
        switch (kind) {
            case 0:
            case 1:
                return x.is_number();
            case 3:
            case 4:
                return x.is_string();
            case 5:
            case 10:
                return x.is_structured() && !x.empty();
            case 6:
                return x.is_structured();
            case 7:
                return x.is_array() && !x.empty();
            case 11:
                return x.is_boolean();
            default:
                return true;
        }
    };
    std::vector<json*> fitting;
    for (json* x : values) {
        if (fits(*x))
            fitting.push_back(x);
    }
    json& v = fitting.empty() ? *values[rng() % values.size()] : *fitting[rng() % fitting.size()];
    switch (kind) {
        case 0:  // an edge number
            v = EdgeNumber(rng);
            break;
        case 1:  // a nearby number
            if (v.is_number_integer()) {
                const long long x = v.get<long long>();
                const long long step = static_cast<long long>(rng() % 3) - 1;
                const bool inRange = (step > 0 && x < std::numeric_limits<long long>::max()) ||
                                     (step < 0 && x > std::numeric_limits<long long>::min());
                v = inRange ? x + step : x;
            } else if (v.is_number()) {
                const double x = v.get<double>();
                const double step = (static_cast<double>(rng() % 2001) / 1000.0 - 1.0) * 0.5;
                v = x == 0.0 ? step : x * (1.0 + step);
            } else {
                v = static_cast<int>(rng() % 64);
            }
            break;
        case 2:  // another type
            switch (rng() % 6) {
                case 0:
                    v = nullptr;
                    break;
                case 1:
                    v = static_cast<bool>(rng() & 1);
                    break;
                case 2:
                    v = word;
                    break;
                case 3:
                    v = json::array();
                    break;
                case 4:
                    v = json::object();
                    break;
                default:
                    v = EdgeNumber(rng);
                    break;
            }
            break;
        case 3:  // a string from elsewhere in the document
            v = word;
            break;
        case 4:  // a string's bytes mutated
            if (v.is_string())
                v = MutateBytes(v.get<std::string>(), room);
            else
                v = MutateBytes(word, room);
            break;
        case 5:  // a member or element dropped
            if (v.is_object() && !v.empty()) {
                auto it = v.begin();
                std::advance(it, static_cast<long>(rng() % v.size()));
                // The members a file's shape stands on go rarely.
                static const std::vector<std::string> keep = {"name", "type", "objects", "root",
                                                              "prefab"};
                const bool needed = std::find(keep.begin(), keep.end(), it.key()) != keep.end();
                if (!needed || rng() % 8 == 0)
                    v.erase(it);
            } else if (v.is_array() && !v.empty()) {
                v.erase(v.begin() + static_cast<long>(rng() % v.size()));
            }
            break;
        case 6:  // a copy of another value added
            if (v.is_array()) {
                v.insert(v.begin() + static_cast<long>(v.empty() ? 0 : rng() % (v.size() + 1)),
                         json(*other));
            } else if (v.is_object()) {
                v[word] = json(*other);
            }
            break;
        case 7:  // an element repeated
            if (v.is_array() && !v.empty()) {
                const json copy = v[rng() % v.size()];
                v.push_back(copy);
            }
            break;
        case 8:  // wrapped in a list or an object
            v = (rng() & 1) ? json::array({json(v)}) : json::object({{word, json(v)}});
            break;
        case 9:  // replaced by a copy of another value
            if (other != &v)
                v = json(*other);
            break;
        case 10:  // a member renamed to another word
            if (v.is_object() && !v.empty()) {
                auto it = v.begin();
                std::advance(it, static_cast<long>(rng() % v.size()));
                json moved = std::move(it.value());
                v.erase(it);
                v[word] = std::move(moved);
            }
            break;
        case 11:  // a bool flipped, or a list emptied
            if (v.is_boolean())
                v = !v.get<bool>();
            else if (v.is_structured())
                v.clear();
            break;
        default: {  // swapped for another value of the same type
            std::vector<const json*> alike;
            for (const json* candidate : values) {
                if (candidate->type() == v.type() && candidate != &v && !IsInside(*candidate, v))
                    alike.push_back(candidate);
            }
            if (!alike.empty())
                v = json(*alike[rng() % alike.size()]);
            break;
        }
    }
}

// Deeper than this a document gets byte mutations only: copying, walking and writing a value are
// recursive here and run out of stack on the deep seeds (thousands of levels; the readers refuse
// content past 256 anyway, which the seeds and their byte mutants go on trying).
constexpr int kMaxDepth = 512;

bool TooDeep(const uint8_t* data, size_t size) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

size_t MutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t offset) {
    if (size < offset || maxSize <= offset || TooDeep(data + offset, size - offset))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::mt19937 rng(seed);
    json doc = json::parse(reinterpret_cast<const char*>(data) + offset,
                           reinterpret_cast<const char*>(data) + size, nullptr, false, true);
    // Documents that parsed lately: a broken input mostly gives way to one of them, or the
    // corpus would fill with mutants of the parser's error paths.
    static std::vector<std::string> recent;
    if (!doc.is_discarded()) {
        std::string text(reinterpret_cast<const char*>(data) + offset, size - offset);
        if (recent.size() < 64)
            recent.push_back(std::move(text));
        else
            recent[rng() % recent.size()] = std::move(text);
    } else if (!recent.empty() && rng() % 8 != 0) {
        doc = json::parse(recent[rng() % recent.size()], nullptr, false, true);
    }
    // One in 32 stays a byte mutation, so the parser's own edges are tried too.
    if (doc.is_discarded() || rng() % 32 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t room = maxSize - offset;
    const int changes = 1 + static_cast<int>(rng() % 2);
    for (int i = 0; i < changes; ++i)
        MutateOne(doc, rng, room);
    const std::string text =
        doc.dump(rng() % 2 ? -1 : 2, ' ', false, json::error_handler_t::replace);
    if (text.size() > room)
        return LLVMFuzzerMutate(data, size, maxSize);
    if (offset > 0 && rng() % 16 == 0)
        data[0] ^= 1;  // the other mode now and then
    std::memcpy(data + offset, text.data(), text.size());
    return offset + text.size();
}

size_t CrossOverJson(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                     uint8_t* out, size_t maxOutSize, unsigned seed, size_t offset) {
    if (size1 < offset || size2 < offset || maxOutSize <= offset ||
        TooDeep(data1 + offset, size1 - offset) || TooDeep(data2 + offset, size2 - offset)) {
        return 0;
    }
    std::mt19937 rng(seed);
    json first = json::parse(reinterpret_cast<const char*>(data1) + offset,
                             reinterpret_cast<const char*>(data1) + size1, nullptr, false, true);
    const json second =
        json::parse(reinterpret_cast<const char*>(data2) + offset,
                    reinterpret_cast<const char*>(data2) + size2, nullptr, false, true);
    if (first.is_discarded() || second.is_discarded())
        return 0;
    std::vector<json*> into;
    Collect(first, into, 100'000);
    std::vector<json*> from;
    Collect(const_cast<json&>(second), from, 100'000);
    // A part of the second document put in place of a part of the first of the same type, or
    // added to one of its lists.
    json& target = *into[rng() % into.size()];
    std::vector<const json*> alike;
    for (const json* candidate : from) {
        if (candidate->type() == target.type())
            alike.push_back(candidate);
    }
    if (!alike.empty() && (rng() & 1)) {
        target = json(*alike[rng() % alike.size()]);
    } else if (target.is_array()) {
        target.push_back(json(*from[rng() % from.size()]));
    } else if (!alike.empty()) {
        target = json(*alike[rng() % alike.size()]);
    }
    const std::string text = first.dump(-1, ' ', false, json::error_handler_t::replace);
    if (offset + text.size() > maxOutSize)
        return 0;
    std::memcpy(out, data1, offset);
    std::memcpy(out + offset, text.data(), text.size());
    return offset + text.size();
}
