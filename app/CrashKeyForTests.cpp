/*
 * Looks once for a key name in the environment, and on the frame that key goes down reports it and
 * dies by a signal or an exception.
 */
#include "CrashKeyForTests.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

void CrashKeyForTests::InstallIfAsked(Engine& engine) {
    const char* asked = std::getenv("TRACKLAYER_TEST_CRASH");
    if (asked == nullptr || *asked == '\0')
        return;
    // "F12:throw" loses its six-character suffix first, so the lookup sees "F12".
    std::string_view text = asked;
    const bool throws = text.ends_with(":throw");
    if (throws)
        text.remove_suffix(6);
    const KeyCode key = KeyCodeFromName(text);
    if (key == KeyCode::None) {
        std::fprintf(stderr, "tracklayer: TRACKLAYER_TEST_CRASH names no key: %s\n", asked);
        return;
    }
    engine.AddService<CrashKeyForTests>(key, throws);
}

void CrashKeyForTests::InputPoll() {
    if (!Input::GetKeyDown(_key))
        return;
    std::fprintf(stderr, "tracklayer: the crash key %s went down at frame %d\n",
                 KeyCodeName(_key).data(), Engine::Current().frameCount());
    // Flushed now, because the signal ends the process without the usual clean-up.
    std::fflush(stderr);
    if (_throws)
        throw std::runtime_error("the crash key went down");
    std::raise(SIGSEGV);
}
