/*
 * Checks when FileIdentity::SameAs takes two names for one file, so that an output can be told
 * apart from an input. Existing files are compared through links and dotted paths, not by content;
 * names of files that do not exist yet are compared as resolved paths.
 */
#include "tools/cli/FileIdentity.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using cli::FileIdentity;

TEST(FileIdentity, TheSameFileHoweverItIsNamed)
{
    TempDir dir;
    const auto a = dir.path() / "a.wav";
    std::ofstream(a) << "x";
    // Equal content in a separate file must not count as the same file.
    std::ofstream(dir.path() / "copy.wav") << "x";
    fs::create_symlink(a, dir.path() / "sym.wav");
    fs::create_hard_link(a, dir.path() / "hard.wav");
    fs::create_directory(dir.path() / "sub");
    struct Case {
        fs::path other;
        bool same;
    };
    const Case cases[] = {
        {a, true},
        {dir.path() / "sub" / ".." / "a.wav", true},
        {dir.path() / "sym.wav", true},
        {dir.path() / "hard.wav", true},
        {dir.path() / "copy.wav", false},
        {dir.path() / "new.csv", false},
    };
    // new.csv is never created, so the last case sets a missing output against an existing input.
    const FileIdentity input = FileIdentity::Of(a.string(), FileIdentity::Role::input);
    for (const auto& c : cases)
        EXPECT_EQ(FileIdentity::Of(c.other.string(), FileIdentity::Role::output).SameAs(input), c.same) << c.other;
}

TEST(FileIdentity, NewOutputsAreComparedByTheirResolvedPaths)
{
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    auto of = [](const fs::path& p) { return FileIdentity::Of(p.string(), FileIdentity::Role::output); };
    EXPECT_TRUE(of(dir.path() / "x.csv").SameAs(of(dir.path() / "sub" / ".." / "x.csv")));
    EXPECT_FALSE(of(dir.path() / "x.csv").SameAs(of(dir.path() / "y.csv")));
    // Writing to a device destroys nothing that is read from it.
    EXPECT_FALSE(of("/dev/null").SameAs(FileIdentity::Of("/dev/null", FileIdentity::Role::input)));
}

}  // namespace
