#pragma once
// What the web build asks of the page it runs in (web/index.html): its address, its safe area,
// the browser's storage, vibration and console, and the elements that report to a reader or a
// test. Only the web build has these (they call into the browser's JavaScript).

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Screen.h"

namespace Page {
// The address's query without the "?" ("level=3&autoplay").
std::string Query();
// CSS pixels to device pixels.
double DevicePixelRatio();
// The page's env(safe-area-inset-*) in device pixels (a notch, a home bar; zero on a desktop).
ScreenInsets SafeAreaInsets();
// True on a device whose main pointer is a finger.
bool TouchScreen();

// --- localStorage; nullopt for an absent item, false when the browser refuses to store
std::optional<std::string> StorageGet(std::string_view name);
bool StorageSet(std::string_view name, std::string_view value);

// Vibrates for `milliseconds` (0 stops); false where the browser has no vibration.
bool Vibrate(int milliseconds);

// --- reporting
// A line to the browser's console.
void ConsoleLog(std::string_view line);
// The text of the element with id "result" (and the console).
void ShowResult(std::string_view line);
// Marks a moment for readers of the page: Mark("firstFrame") sets window.tracklayer.firstFrame
// to the page's clock (milliseconds since the page began to load).
void Mark(std::string_view name);
// Sets window.tracklayer[name] = value, a number or a text.
void SetValue(std::string_view name, double value);
void SetText(std::string_view name, std::string_view value);
// Milliseconds of the page's clock (performance.now()).
double Now();
}  // namespace Page
