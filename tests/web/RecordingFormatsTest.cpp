/*
 * Checks which file extensions RecordingFormats offers as recordings and which upload names it
 * takes. The list comes from Extensions(), IsRecording() judges a path by its ending, and
 * CheckName() gives a yes or no with a reason in the error string.
 */
#include "host/web/RecordingFormats.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using web::RecordingFormats;

// Compares exactly, so an extension must be listed in lower case and without its dot to be found.
bool Listed(const std::string& ext)
{
    const auto& all = RecordingFormats::Extensions();
    return std::find(all.begin(), all.end(), ext) != all.end();
}

TEST(RecordingFormats, EveryFormatLibsndfileReadsButHeaderlessOnes)
{
    for (const char* ext : {"wav", "flac", "aiff", "aif", "au", "caf", "w64", "rf64", "oga", "ogg"})
        EXPECT_TRUE(Listed(ext)) << ext;
    EXPECT_FALSE(Listed("raw"));
    EXPECT_FALSE(Listed("tvk"));
    // The list is kept in order, which a change to how it is gathered must preserve.
    EXPECT_TRUE(std::is_sorted(RecordingFormats::Extensions().begin(), RecordingFormats::Extensions().end()));
    // Case does not matter in a path, but the last extension decides: "a.wav.txt" is refused, and
    // so is "wav", which has no dot.
    EXPECT_TRUE(RecordingFormats::IsRecording("\\Sources\\LOUD.WAV"));
    EXPECT_TRUE(RecordingFormats::IsRecording("a.Flac"));
    EXPECT_FALSE(RecordingFormats::IsRecording("wav"));
    EXPECT_FALSE(RecordingFormats::IsRecording("a.wav.txt"));
}

TEST(RecordingFormats, NamesOfUploadsArePlainFileNames)
{
    // The limit counts bytes with the extension: 116 letters and ".wav" make 120 and pass, 117
    // make 121 and fail. The name with a NUL is given its length of 7, or the string would end
    // after the "a".
    struct Case {
        std::string name;
        const char* problem;  // nullptr: taken
    } cases[] = {
        {"street.wav", nullptr},
        {"Zoë's room (2).flac", nullptr},
        {"日本.aiff", nullptr},
        {std::string(116, 'a') + ".wav", nullptr},
        {std::string(117, 'a') + ".wav", "120 bytes long at most"},
        {"", "needs a file name"},
        {"notes.txt", "not named as a sound file"},
        {"wav", "not named as a sound file"},
        {"a.raw", "not named as a sound file"},
        {"../x.wav", "plain file name"},
        {"..\\x.wav", "plain file name"},
        {"C:x.wav", "plain file name"},
        {"a/b.wav", "plain file name"},
        {"a?.wav", "plain file name"},
        {"a\"b.wav", "plain file name"},
        {std::string("a\0b.wav", 7), "plain file name"},
        {"a\nb.wav", "plain file name"},
        {".hidden.wav", "begin or end with a dot"},
        {" x.wav", "begin or end with a dot"},
        {"x.wav ", "begin or end with a dot"},
        {"x.wav.", "begin or end with a dot"},
        {"\xC3.wav", "UTF-8"},
        {"\xC0\xAF.wav", "UTF-8"},          // an overlong "/"
        {"\xED\xA0\x80.wav", "UTF-8"},      // a surrogate
        {"\xF4\x90\x80\x80.wav", "UTF-8"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        std::string error;
        bool ok = RecordingFormats::CheckName(c.name, error);
        EXPECT_EQ(ok, c.problem == nullptr) << c.name << ": " << error;
        // The reason is checked only for refused names, so a row must fail by the rule it was
        // written for.
        if (c.problem) {
            EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << ": " << error;
        }
    }
}

}  // namespace
