#pragma once
// Small fixtures for engine tests: a component that writes every hook it receives into a journal.
#include <cctype>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    // Lines whose text starts with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        }
        return out;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
};

class Recorder : public Component {
    TL_COMPONENT(Recorder)
    Journal* journal = nullptr;
    std::string label = "r";
    bool recordSteps = true;

    Recorder(Journal* j, std::string l, bool steps)
        : journal(j), label(std::move(l)), recordSteps(steps) {}

protected:
    void Write(const char* hook) {
        if (journal)
            journal->Add(label + "." + hook);
    }
    void OnCreated() override { Write("created"); }
    void OnEnabled() override { Write("enabled"); }
    void OnFirstRun() override { Write("firstRun"); }
    void OnPhysicsStep() override {
        if (recordSteps)
            Write("physics");
    }
    void OnFrameStep() override {
        if (recordSteps)
            Write("frame");
    }
    void OnLateFrameStep() override {
        if (recordSteps)
            Write("late");
    }
    void OnDisabled() override { Write("disabled"); }
    void OnDestroyed() override { Write("destroyed"); }
};

inline Recorder& AddRecorder(SceneObject& o, Journal& j, std::string label, bool steps = true) {
    // The journal must be set before AddComponent returns: hooks may run inside it.
    return o.AddComponent<Recorder>(&j, std::move(label), steps);
}

// A parameterised case's test name from its description: "from a frame step" -> from_a_frame_step.
// Use as the name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name` member.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string n;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    }
};
