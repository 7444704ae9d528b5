#pragma once
// The readers of outside input, as fuzz targets: each takes any bytes and must neither crash,
// hang nor break its own promise (what a reader accepts survives a write and a read unchanged).
// The libFuzzer executables (FuzzMain.cpp) run them, and the test suite replays every file of
// fuzz/corpus/<name>/ through them, so a fault found once stays found.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct FuzzTarget {
    std::string_view name;  // the executable is fuzz_<name>; its corpus fuzz/corpus/<name>/
    int (*run)(const uint8_t* data, size_t size);
    // JSON inputs (after `jsonOffset` leading bytes) get the structure-aware mutator.
    bool json;
    size_t jsonOffset;
};

const std::vector<FuzzTarget>& FuzzTargets();

// The stored save text (first byte odd: the rest is a plain record, enciphered first, so the
// fuzzer reaches the XML behind the cipher) through the decoder the save manager uses.
int FuzzSaveDecoder(const uint8_t* data, size_t size);
// A save record document through the XML record reader.
int FuzzXmlRecord(const uint8_t* data, size_t size);
// A scene file of the shipped content folder: checked, then built and run for a few frames.
int FuzzContentScene(const uint8_t* data, size_t size);
// The settings file (first byte odd) or the tuning file (even), with the shipped content.
int FuzzSettingsTuning(const uint8_t* data, size_t size);
// The prefs file as the store finds it on disk.
int FuzzPrefsFile(const uint8_t* data, size_t size);
// An input script (the first byte picks the frame time), read, then fed and played.
int FuzzInputScript(const uint8_t* data, size_t size);
// A replay file, read, then played for a few hundred frames under a recorder whose own file must
// read back.
int FuzzReplay(const uint8_t* data, size_t size);
