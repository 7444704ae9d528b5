#pragma once
// A recorded run (`sim --record`, `play --record`, the window's last run, a crash): what makes
// the run (version, seed, frame time, where it started, the screen, the saved progress it began
// with, the content files it read) and every input the game consumed, frame by frame, as it
// reached the input backend. The text is meant to be read by a person (docs/replays.md); its
// input lines are input-script commands, so `sim --input` reads a replay too.
//
// Reading is strict: a damaged or cut-short file is refused with the number of the line where
// it goes wrong, and nothing in it can make a run longer than it says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/InputScript.h"
#include "platform/ui/Rect.h"

class PrefsStore;

class Replay {
public:
    // The screen as the game saw it: size, density and safe area.
    struct ScreenState {
        int width = 540;
        int height = 960;
        float dpi = 96.0f;
        Rect safeArea{0, 0, 540, 960};
        bool operator==(const ScreenState& other) const;
        // The platform's screen now, and making it so.
        static ScreenState Current();
        void Apply() const;
    };
    struct Header {
        std::string version;
        std::string recordedBy;  // "sim" or "play"
        uint64_t seed = 1;
        double frameTime = 1.0 / 60.0;  // a frame of one tick
        // The scene the run opened after start-up (0: the one start-up chose).
        int startIndex = 0;
        std::string startName;
        std::optional<float> autoplaySkill;  // for people reading it; the inputs are recorded
        ScreenState screen;
        // The saved progress the run began with, every key and value of the prefs store.
        std::vector<std::pair<std::string, std::string>> prefs;
    };
    struct ContentFile {
        std::string file;    // relative to the content folder
        std::string digest;  // MD5 of its bytes, in hex
    };
    struct TickChange {
        int64_t frame;
        int ticks;  // the frame lasted this many frame times
    };
    struct ScreenChange {
        int64_t frame;
        ScreenState screen;
    };

    static std::optional<Replay> Parse(std::string_view text, std::string* error);
    // `error` starts with the path: "run.replay: line 12: ...".
    static std::optional<Replay> Load(const std::string& path, std::string* error);

    const Header& header() const { return _header; }
    const InputScript& inputs() const { return _inputs; }
    const std::vector<ContentFile>& content() const { return _content; }
    // Frames with other than one tick, and screen changes, in frame order.
    const std::vector<TickChange>& ticks() const { return _ticks; }
    const std::vector<ScreenChange>& screens() const { return _screens; }
    // The frames the run lasted.
    int64_t frames() const { return _frames; }
    // How it ended: "" (it stopped), "timeout" (a level outlasted its limit) or "crashed".
    const std::string& ending() const { return _ending; }
    // The first frame kept, when the window's ring dropped the start of a long run (0: none
    // dropped); such a replay cannot be played.
    int64_t droppedBefore() const { return _droppedBefore; }

    // What differs between the recording and this build with `contentDirectory`: one line for
    // the version and one naming the files changed or missing; empty when nothing does.
    std::vector<std::string> Differences(const std::string& contentDirectory) const;

    // --- writing
    // The lines of a header, up to and including `inputs`.
    static std::string HeaderText(const Header& header);
    // Every key and value of `store`, for Header::prefs.
    static std::vector<std::pair<std::string, std::string>> ReadPrefs(const PrefsStore& store);
    // MD5 of a file's bytes in hex; empty when it cannot be read.
    static std::string DigestOf(const std::string& path);
    // `text` in double quotes, with \\, \", \n, \r, \t and \xNN for other control bytes.
    static std::string Quote(std::string_view text);

private:
    Header _header;
    InputScript _inputs;
    std::vector<ContentFile> _content;
    std::vector<TickChange> _ticks;
    std::vector<ScreenChange> _screens;
    int64_t _frames = 0;
    std::string _ending;
    int64_t _droppedBefore = 0;
};
