#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

// An ALSA configuration of a test's own in a temporary folder, in force
// (ALSA_CONFIG_PATH) while the object lives: the capture devices alsa-lib
// opens are the test's, and no hardware is needed.
class AlsaConfig {
public:
    // A device of the test capture plugin: one rate, format and channel
    // count, a raw file of frames in a loop.
    struct Device {
        std::string name;
        unsigned rate = 44100;
        std::string format = "S16_LE";
        unsigned channels = 1;
        long xrunAfter = 0;    // one overrun after this many frames; 0 never
        bool watched = false;  // there only while Presence() exists
    };

    AlsaConfig();
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;

    // Adds a device whose channel `channel` holds one second of a sine of
    // `hz` at `peak` (full scale 1) and every other channel a 3 kHz sine at
    // half scale, so that a wrong channel reads otherwise.
    void AddDevice(const Device& device, unsigned channel, double hz, double peak);
    // A capture PCM of alsa-lib's own file plugin on its null plugin,
    // reading float samples of one channel from a raw file.
    void AddFileDevice(const std::string& name, double hz, double peak);
    // Any other text of configuration.
    void Add(const std::string& text);
    // Writes the file and puts it in force.
    void Apply();

    std::filesystem::path Presence(const std::string& name) const;
    const std::filesystem::path& folder() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::string m_text;
    std::string m_previous;
    bool m_hadPrevious = false;
};
