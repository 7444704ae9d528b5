/*
 * Reads a recorded run from text, writes the header of one, and tells how the present game differs
 * from the one that made the recording. Load fetches a file and hands it to Parse, which walks the
 * lines through four stages: signature, header, inputs and end. A line that does not belong to its
 * stage stops the parse with its number and a reason. HeaderText writes what the header stage
 * reads, with Quote as the counterpart of Unquote, so a change to one side of the format needs the
 * same change on the other. Differences later checks the version and the content digests that
 * Parse kept.
 */
#include "platform/replay/Replay.h"

#include <filesystem>

#include "platform/Codecs.h"
#include "platform/PrefsStore.h"
#include "platform/Version.h"
#include "platform/headless/ScriptText.h"
#include "platform/ui/Screen.h"

namespace {
using Words = std::vector<std::string_view>;

// The most frame times one frame may take: the engine's longest step (1/3 s at 60 a second).
constexpr int64_t kMaxTicks = 20;

// Reads a quoted text from the start of `rest` (after spaces) and moves `rest` past it.
std::optional<std::string> Unquote(std::string_view& rest) {
    // `rest` moves only on success; a failure leaves it as it was. From ` "a\"b" 5` the result is
    // a"b and `rest` becomes ` 5`.
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string_view::npos || rest[i] != '"')
        return std::nullopt;
    std::string out;
    for (++i; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return out;
        }
        // Raw control characters are refused, since Quote writes them as escapes. The cast keeps
        // bytes from 0x80 up, as in UTF-8 text, from looking negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == rest.size())
            return std::nullopt;
        switch (rest[i]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // `i` stands on the x, and both digits after it must exist.
                if (i + 2 >= rest.size())
                    return std::nullopt;
                int value = 0;
                for (int k = 1; k <= 2; ++k) {
                    const char h = rest[i + static_cast<size_t>(k)];
                    const int digit = h >= '0' && h <= '9'   ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                             : -1;
                    if (digit < 0)
                        return std::nullopt;
                    // For \x23 the value goes 2, then 2 * 16 + 3 = 35, which is '#'.
                    value = value * 16 + digit;
                }
                out += static_cast<char>(value);
                // Leaves `i` on the second digit; the loop's own step moves past it.
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

// Used after the last quoted text of a line, to refuse anything that trails it.
bool OnlySpaces(std::string_view rest) {
    return ScriptText::Words(rest).empty();
}

// `at` is the index of the width: 1 in a header line (screen WIDTH ...), 2 in a frame's line
// (FRAME screen WIDTH ...). Exactly seven values must follow from there, so both missing and
// surplus words are refused.
std::optional<Replay::ScreenState> ReadScreen(const Words& w, size_t at) {
    if (w.size() != at + 7)
        return std::nullopt;
    const auto width = ScriptText::Integer(w[at]);
    const auto height = ScriptText::Integer(w[at + 1]);
    const auto dpi = ScriptText::Float(w[at + 2]);
    float area[4] = {};
    for (size_t k = 0; k < 4; ++k) {
        const auto v = ScriptText::Float(w[at + 3 + k]);
        if (!v || *v < 0.0f || *v > 100'000.0f)
            return std::nullopt;
        area[k] = *v;
    }
    // The limits are checked on the wide integers, before the casts to int below.
    if (!width || !height || !dpi || *width < 1 || *width > 100'000 || *height < 1 ||
        *height > 100'000 || *dpi <= 0.0f || *dpi > 10'000.0f)
        return std::nullopt;
    Replay::ScreenState s;
    s.width = static_cast<int>(*width);
    s.height = static_cast<int>(*height);
    s.dpi = *dpi;
    s.safeArea = {area[0], area[1], area[2], area[3]};
    return s;
}

// Two digits a byte, high half first: 165 gives 10 and 5, so "a5". The letters are lower case
// because Differences compares digests as plain text and Parse takes only lower case in content
// lines.
std::string Hex(const Codecs::Md5Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}
}  // namespace

bool Replay::ScreenState::operator==(const ScreenState& o) const {
    // The floats are compared exactly, so the slightest change in DPI or safe area makes two
    // states unequal.
    return width == o.width && height == o.height && dpi == o.dpi && safeArea.x == o.safeArea.x &&
           safeArea.y == o.safeArea.y && safeArea.width == o.safeArea.width &&
           safeArea.height == o.safeArea.height;
}

// Takes a snapshot of the global Screen; Apply sets the same four values back.
Replay::ScreenState Replay::ScreenState::Current() {
    return {::Screen::width(), ::Screen::height(), ::Screen::dpi(), ::Screen::safeArea()};
}

void Replay::ScreenState::Apply() const {
    ::Screen::SetSize(width, height);
    ::Screen::SetDpi(dpi);
    ::Screen::SetSafeArea(safeArea);
}

// Gives a whole replay or none: the first bad line ends the parse and nothing read so far is
// returned. `error` may be null when the caller does not need the reason.
std::optional<Replay> Replay::Parse(std::string_view text, std::string* error) {
    Replay replay;
    int lineNumber = 0;
    enum class Part { Start, Header, Inputs, End } part = Part::Start;
    bool seen[5] = {};  // version, seed, frame-time, start, screen
    int64_t lastFrame = 0;
    int lastFrameLine = 0;
    // Reads lineNumber at the moment of the call, so the message names the line in hand unless the
    // number is changed first.
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error != nullptr)
            *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // file as an editor shows it.
        ++lineNumber;
        const size_t cut = text.find('\n');
        const std::string_view line = text.substr(0, cut);
        // A last line without a newline is still read; the text is then empty and the loop ends.
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        const std::string_view meant = ScriptText::WithoutComment(line);
        const Words w = ScriptText::Words(meant);
        if (w.empty())
            continue;
        switch (part) {
            case Part::Start: {
                // The words are joined by single spaces before the comparison, so the spacing
                // between them does not matter.
                if (w.size() != 3 ||
                    std::string(w[0]) + " " + std::string(w[1]) + " " + std::string(w[2]) !=
                        InputScript::kReplaySignature)
                    return fail("not a replay: it starts with " +
                                ScriptText::Quoted(line.substr(0, 40)) + ", not \"" +
                                std::string(InputScript::kReplaySignature) + "\"");
                part = Part::Header;
                break;
            }
            case Part::Header: {
                const std::string_view key = w[0];
                // The raw remainder is kept beside the words because a quoted name may hold
                // spaces, which splitting would lose. The first match is the key itself, as it is
                // the line's first word.
                std::string_view rest = meant.substr(meant.find(key) + key.size());
                Header& h = replay._header;
                if (key == "inputs" && w.size() == 1) {
                    static constexpr const char* kNames[] = {"version", "seed", "frame-time",
                                                             "start", "screen"};
                    // Five keys are required; recorded-by, autoplay and prefs may be absent.
                    // Without a seed line, for example, the parse stops here with "the header has
                    // no seed line". Past this point no header line is accepted.
                    for (size_t k = 0; k < std::size(seen); ++k) {
                        if (!seen[k])
                            return fail("the header has no " + std::string(kNames[k]) + " line");
                    }
                    part = Part::Inputs;
                } else if (key == "version" && w.size() == 2) {
                    // A key given twice keeps its later value, whereas prefs lines add up.
                    h.version = std::string(w[1]);
                    seen[0] = true;
                } else if (key == "recorded-by" && w.size() == 2 &&
                           (w[1] == "sim" || w[1] == "play")) {
                    h.recordedBy = std::string(w[1]);
                } else if (key == "seed" && w.size() == 2 && ScriptText::Integer(w[1]) &&
                           *ScriptText::Integer(w[1]) >= 0) {
                    h.seed = static_cast<uint64_t>(*ScriptText::Integer(w[1]));
                    seen[1] = true;
                } else if (key == "frame-time" && w.size() == 2 && ScriptText::Number(w[1]) &&
                           *ScriptText::Number(w[1]) >= 0.0001 &&
                           *ScriptText::Number(w[1]) <= 1.0) {
                    h.frameTime = *ScriptText::Number(w[1]);
                    seen[2] = true;
                } else if (key == "start" && w.size() >= 3 && ScriptText::Integer(w[1]) &&
                           *ScriptText::Integer(w[1]) >= 0 &&
                           *ScriptText::Integer(w[1]) <= 1'000'000) {
                    h.startIndex = static_cast<int>(*ScriptText::Integer(w[1]));
                    // Steps over the index to reach the name: for `start 3 "Loop 3"` it leaves `
                    // "Loop 3"`. The first match is the index, since only blanks stand before it.
                    rest = rest.substr(rest.find(w[1]) + w[1].size());
                    const std::optional<std::string> name = Unquote(rest);
                    if (!name || !OnlySpaces(rest))
                        return fail("a start line is: start INDEX \"NAME\"");
                    h.startName = *name;
                    seen[3] = true;
                } else if (key == "autoplay" && w.size() == 2 && ScriptText::Float(w[1]) &&
                           *ScriptText::Float(w[1]) >= 0.0f && *ScriptText::Float(w[1]) <= 1.0f) {
                    h.autoplaySkill = *ScriptText::Float(w[1]);
                } else if (key == "screen") {
                    const std::optional<ScreenState> screen = ReadScreen(w, 1);
                    if (!screen)
                        return fail("a screen line is: screen WIDTH HEIGHT DPI X Y W H");
                    h.screen = *screen;
                    seen[4] = true;
                } else if (key == "prefs") {
                    std::optional<std::string> name = Unquote(rest);
                    // Goes on from where the key's closing quote left `rest`, and is tried only if
                    // the key could be read.
                    std::optional<std::string> value = name ? Unquote(rest) : std::nullopt;
                    if (!value || !OnlySpaces(rest))
                        return fail("a prefs line is: prefs \"KEY\" \"VALUE\"");
                    h.prefs.emplace_back(std::move(*name), std::move(*value));
                } else {
                    return fail("unknown or malformed header line " +
                                ScriptText::Quoted(line.substr(0, 60)));
                }
                break;
            }
            case Part::Inputs: {
                if (w[0] == "end") {
                    // The frame count is required and may be 0; the word after it is optional, and
                    // its absence leaves _ending empty.
                    const std::optional<int64_t> frames =
                        w.size() >= 2 ? ScriptText::Integer(w[1]) : std::nullopt;
                    if (!frames || *frames < 0 || *frames > InputScript::kMaxFrames ||
                        w.size() > 3 || (w.size() == 3 && w[2] != "timeout" && w[2] != "crashed"))
                        return fail("an end line is: end FRAMES [timeout|crashed]");
                    replay._frames = *frames;
                    replay._ending = w.size() == 3 ? std::string(w[2]) : std::string();
                    // Frame lines are in order, so comparing the last one with the end covers them
                    // all.
                    if (lastFrame > replay._frames) {
                        lineNumber = lastFrameLine;
                        return fail("frame " + std::to_string(lastFrame) +
                                    " comes after the replay's end (frame " +
                                    std::to_string(replay._frames) + ")");
                    }
                    part = Part::End;
                    break;
                }
                if (w[0] == "content") {
                    // 7 is the length of "content". The file name is quoted and may hold spaces,
                    // so the digest is looked for only in what Unquote leaves.
                    std::string_view rest = meant.substr(meant.find("content") + 7);
                    std::optional<std::string> file = Unquote(rest);
                    const Words digest = ScriptText::Words(rest);
                    if (!file || file->empty() || digest.size() != 1 || digest[0].size() != 32 ||
                        digest[0].find_first_not_of("0123456789abcdef") != std::string_view::npos)
                        return fail("a content line is: content \"FILE\" MD5 (32 hex digits)");
                    replay._content.push_back({std::move(*file), std::string(digest[0])});
                    // Content lines carry no frame number and leave lastFrame alone, so they may
                    // stand anywhere between the frame lines.
                    break;
                }
                if (w[0] == "dropped") {
                    const std::optional<int64_t> first =
                        w.size() == 2 ? ScriptText::Integer(w[1]) : std::nullopt;
                    if (!first || *first < 1)
                        return fail("a dropped line is: dropped FIRST-FRAME");
                    // A later dropped line replaces an earlier one.
                    replay._droppedBefore = *first;
                    break;
                }
                // A frame's line: ticks, a screen change or an input.
                const std::optional<int64_t> frame = ScriptText::Integer(w[0]);
                if (!frame || *frame < 1 || *frame > InputScript::kMaxFrames)
                    return fail(ScriptText::Quoted(w[0]) + " is not a frame number (1 to " +
                                std::to_string(InputScript::kMaxFrames) + ")");
                // An equal number passes, because one frame may have several lines: its ticks, a
                // screen change and inputs.
                if (*frame < lastFrame)
                    return fail("frame " + std::to_string(*frame) + " comes after frame " +
                                std::to_string(lastFrame) + ": a replay is in frame order");
                // Set before the rest of the line is examined, for ticks, screen and input lines
                // alike, so the order holds across the three kinds.
                lastFrame = *frame;
                lastFrameLine = lineNumber;
                if (w.size() >= 2 && w[1] == "ticks") {
                    const std::optional<int64_t> ticks =
                        w.size() == 3 ? ScriptText::Integer(w[2]) : std::nullopt;
                    if (!ticks || *ticks < 1 || *ticks > kMaxTicks)
                        return fail("a ticks line is: FRAME ticks N, N from 1 to " +
                                    std::to_string(kMaxTicks));
                    replay._ticks.push_back({*frame, static_cast<int>(*ticks)});
                } else if (w.size() >= 2 && w[1] == "screen") {
                    const std::optional<ScreenState> screen = ReadScreen(w, 2);
                    if (!screen)
                        return fail("a screen line is: FRAME screen WIDTH HEIGHT DPI X Y W H");
                    replay._screens.push_back({*frame, *screen});
                } else if (std::string why = replay._inputs.ReadLine(line); !why.empty()) {
                    // Lines that are neither ticks nor screen go to _inputs.ReadLine as they
                    // stand, comment included; a non-empty answer is the reason for refusing one.
                    return fail(why);
                }
                break;
            }
            case Part::End:
                // Blank lines and comments were skipped above, so they may still follow the end
                // line.
                return fail("a line after the end line: " + ScriptText::Quoted(line.substr(0, 60)));
        }
    }
    // The end line is what proves a replay complete. Reaching the end of the text in the Start
    // stage means that it held nothing but blanks and comments.
    if (part != Part::End) {
        return fail(part == Part::Start ? "an empty file, not a replay"
                                        : "the replay stops before its end line: it is cut short");
    }
    return replay;
}

std::optional<Replay> Replay::Load(const std::string& path, std::string* error) {
    std::string text;
    if (!ScriptText::ReadFile(path, text, error))
        return std::nullopt;
    std::string why;
    std::optional<Replay> replay = Parse(text, &why);
    if (!replay && error != nullptr)
        *error = path + ": " + why;
    return replay;
}

// One line of text for each kind of difference, version first; an empty result means that none was
// found.
std::vector<std::string> Replay::Differences(const std::string& contentDirectory) const {
    std::vector<std::string> lines;
    if (_header.version != kGameVersion) {
        lines.push_back("it was recorded by version " + _header.version + ", this is version " +
                        std::string(kGameVersion));
    }
    std::string changed;
    std::string missing;
    for (const ContentFile& c : _content) {
        const std::string now =
            DigestOf((std::filesystem::path(contentDirectory) / c.file).string());
        // DigestOf gives an empty text for a file it cannot read, so that file counts as missing.
        // A digest from Parse has 32 digits and never equals the empty one. For an unchanged file
        // the list is picked but not touched.
        std::string& list = now.empty() ? missing : changed;
        if (now != c.digest)
            list += (list.empty() ? "" : ", ") + c.file;
    }
    if (!changed.empty() || !missing.empty()) {
        std::string line = "the content differs from the recording's:";
        if (!changed.empty())
            line += " changed " + changed;
        // With a and b changed and c missing, the line ends in "changed a, b; missing c"; with
        // only c missing, the semicolon is left out.
        if (!missing.empty())
            line += std::string(changed.empty() ? "" : ";") + " missing " + missing;
        lines.push_back(line);
    }
    return lines;
}

// The result stays on one line whatever the text holds, which the line-by-line Parse depends on.
// Unquote undoes each escape used here.
std::string Replay::Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // '#' becomes \x23, so a quoted text never contains the sign that begins the
                // header's comment lines. Bytes from 0x80 up pass unchanged.
                if (static_cast<unsigned char>(c) < 0x20 || c == '#') {
                    static constexpr char kDigits[] = "0123456789abcdef";
                    out += "\\x";
                    // Without the cast a negative char would give a negative index.
                    out += kDigits[static_cast<unsigned char>(c) >> 4];
                    out += kDigits[static_cast<unsigned char>(c) & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string Replay::HeaderText(const Header& h) {
    char number[ScriptText::kNumberChars];
    // One buffer serves all numbers; each result is copied into its own string before the next
    // call overwrites it.
    auto num = [&](auto value) { return std::string(number, ScriptText::Write(number, value)); };
    auto screen = [&](const ScreenState& s) {
        // Same order as ReadScreen expects: width, height, DPI, then the safe area's x, y, width
        // and height.
        return num(static_cast<int64_t>(s.width)) + " " + num(static_cast<int64_t>(s.height)) +
               " " + num(s.dpi) + " " + num(s.safeArea.x) + " " + num(s.safeArea.y) + " " +
               num(s.safeArea.width) + " " + num(s.safeArea.height);
    };
    std::string text = std::string(InputScript::kReplaySignature) + "\n";
    text +=
        "# A recorded run of the game. `tracklayer sim --replay FILE` or `tracklayer play "
        "--replay\n"
        "# FILE` plays it back, `tracklayer replay show FILE` tells what it holds. The lines "
        "after\n"
        "# `inputs` are the inputs frame by frame, as input-script commands (docs/replays.md).\n";
    text += "version " + h.version + "\n";
    // The optional lines are left out when unset, since Parse accepts only "sim" or "play" here
    // and would refuse an empty value.
    if (!h.recordedBy.empty())
        text += "recorded-by " + h.recordedBy + "\n";
    text += "seed " + std::to_string(h.seed) + "\n";
    text += "frame-time " + num(h.frameTime) + "\n";
    text += "start " + std::to_string(h.startIndex) + " " + Quote(h.startName) + "\n";
    if (h.autoplaySkill)
        text += "autoplay " + num(*h.autoplaySkill) + "\n";
    text += "screen " + screen(h.screen) + "\n";
    for (const auto& [key, value] : h.prefs)
        text += "prefs " + Quote(key) + " " + Quote(value) + "\n";
    // Closes the header, so frame lines can be appended directly after the returned text.
    text += "inputs\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> Replay::ReadPrefs(const PrefsStore& store) {
    std::vector<std::pair<std::string, std::string>> values;
    // A key whose GetString yields nothing is kept with an empty value instead of being left out.
    for (const std::string& key : store.Keys())
        values.emplace_back(key, store.GetString(key).value_or(std::string()));
    return values;
}

// An empty result means that the file could not be read. An empty file still has a digest of 32
// digits, so Differences can tell the two apart.
std::string Replay::DigestOf(const std::string& path) {
    std::string bytes;
    if (!ScriptText::ReadFile(path, bytes, nullptr))
        return {};
    return Hex(Codecs::Md5(bytes));
}
