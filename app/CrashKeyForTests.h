#pragma once
// A way for tests to make the game die on purpose, as a crash would: with the environment
// variable TRACKLAYER_TEST_CRASH=KEY (a KeyCode name, e.g. F12), the frame that KEY goes down
// raises SIGSEGV; with KEY:throw it throws an exception that nothing catches. The key is an input
// like any other, so a replay of the run presses it on the same frame and dies the same way.
// Without the variable nothing is installed.
#include "platform/Engine.h"
#include "platform/Input.h"

class CrashKeyForTests final : public EngineService {
public:
    // Adds the service when the variable asks for it; after the input service.
    static void InstallIfAsked(Engine& engine);

    CrashKeyForTests(KeyCode key, bool throws) : _key(key), _throws(throws) {}
    void InputPoll() override;

private:
    KeyCode _key;
    bool _throws;
};
