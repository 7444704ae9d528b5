/*
 * Bridges C++ and the page: small JavaScript functions do the browser work, and the Page functions
 * below them convert the arguments and results. Strings coming from JavaScript are copied into
 * malloc'd memory, which Take turns into a std::string and frees. Strings going out are passed
 * either null-terminated or as a pointer with a length. Browser exceptions from storage and
 * vibration are caught on the JavaScript side and come back as 0.
 */
#include "platform/web/browser/Page.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>

namespace {
// Hands a JavaScript string to C++; null for null or undefined.
// clang-format off
EM_JS(char*, tl_take_string, (const char* script), {
    var value = null;
    try { value = eval(UTF8ToString(script)); } catch (e) { value = null; }
    if (value === null || value === undefined) return 0;
    value = String(value);
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// Returns 0 both for an absent item and when the browser throws on access to its storage.
// Otherwise the caller owns the returned buffer and must free it, which Take does.
EM_JS(char*, tl_storage_get, (const char* name), {
    var value = null;
    try { value = window.localStorage.getItem(UTF8ToString(name)); } catch (e) { value = null; }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// The value comes with its length because a string_view need not end in a zero byte; the name must
// be null-terminated.
EM_JS(int, tl_storage_set, (const char* name, const char* value, int length), {
    try {
        // setItem throws when the quota is exceeded, which the catch turns into 0.
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(value, length));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Reads the computed padding of the "safe-area" element. `side` is 0 top, 1 bottom, 2 left, 3
// right. A padding of 20 CSS pixels at a ratio of 3 gives 60; a missing element or an unparsable
// padding gives 0.
EM_JS(int, tl_safe_inset, (int side), {
    var probe = document.getElementById('safe-area');
    if (!probe) return 0;
    var style = getComputedStyle(probe);
    var px = [style.paddingTop, style.paddingBottom, style.paddingLeft, style.paddingRight][side];
    return Math.round((parseFloat(px) || 0) * (window.devicePixelRatio || 1));
});

EM_JS(void, tl_console, (const char* text, int length), {
    console.log(UTF8ToString(text, length));
});

EM_JS(void, tl_result, (const char* text, int length), {
    var line = UTF8ToString(text, length);
    var element = document.getElementById('result');
    if (element) element.textContent = line;
    console.log(line);
});

// Creates window.tracklayer on first use and keeps it afterwards, so values set earlier survive.
EM_JS(void, tl_set, (const char* name, double value), {
    window.tracklayer = window.tracklayer || {};
    window.tracklayer[UTF8ToString(name)] = value;
});

EM_JS(void, tl_set_text, (const char* name, const char* value, int length), {
    window.tracklayer = window.tracklayer || {};
    window.tracklayer[UTF8ToString(name)] = UTF8ToString(value, length);
});

// A browser without navigator.vibrate, a refused call and a thrown exception give the same 0.
EM_JS(int, tl_vibrate, (int ms), {
    if (!navigator.vibrate) return 0;
    try { return navigator.vibrate(ms) ? 1 : 0; } catch (e) { return 0; }
});
// clang-format on

std::optional<std::string> Take(char* text) {
    // Takes ownership of a buffer allocated by the JavaScript side; null becomes nullopt, so an
    // empty string stays distinct from no string.
    if (text == nullptr)
        return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}
}  // namespace

std::string Page::Query() {
    // The doubled backslash reaches JavaScript as a single one, so the pattern matches a literal
    // "?" at the start.
    return Take(tl_take_string("window.location.search.replace(/^\\?/, '')")).value_or("");
}

double Page::DevicePixelRatio() {
    const double ratio = emscripten_get_device_pixel_ratio();
    return ratio > 0 ? ratio : 1.0;
}

ScreenInsets Page::SafeAreaInsets() {
    // The calls must follow the order of the members of ScreenInsets, since the values are matched
    // by position.
    return {tl_safe_inset(0), tl_safe_inset(1), tl_safe_inset(2), tl_safe_inset(3)};
}

bool Page::TouchScreen() {
    // A failed script gives nullopt and a fine pointer gives an empty text; both compare unequal
    // to "yes" and so count as no touch screen.
    return Take(tl_take_string("matchMedia('(pointer: coarse)').matches ? 'yes' : ''"))
               .value_or("") == "yes";
}

std::optional<std::string> Page::StorageGet(std::string_view name) {
    return Take(tl_storage_get(std::string(name).c_str()));
}

bool Page::StorageSet(std::string_view name, std::string_view value) {
    // The temporary string gives the name its terminating zero and lives until the call has
    // returned.
    return tl_storage_set(std::string(name).c_str(), value.data(),
                          static_cast<int>(value.size())) != 0;
}

bool Page::Vibrate(int milliseconds) {
    return tl_vibrate(milliseconds) != 0;
}

void Page::ConsoleLog(std::string_view line) {
    tl_console(line.data(), static_cast<int>(line.size()));
}

void Page::ShowResult(std::string_view line) {
    tl_result(line.data(), static_cast<int>(line.size()));
}

void Page::Mark(std::string_view name) {
    tl_set(std::string(name).c_str(), Now());
}

void Page::SetValue(std::string_view name, double value) {
    tl_set(std::string(name).c_str(), value);
}

void Page::SetText(std::string_view name, std::string_view value) {
    tl_set_text(std::string(name).c_str(), value.data(), static_cast<int>(value.size()));
}

double Page::Now() {
    return emscripten_get_now();
}
