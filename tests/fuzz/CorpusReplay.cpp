// Runs one harness's entry point over its seed corpus and over every input
// that once made it fail, without the fuzzer: fast, under the sanitizers of
// the ordinary build, so that a mended fault stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> Inputs()
{
    std::vector<std::filesystem::path> files;
    std::stringstream dirs(TVK_FUZZ_INPUTS);
    for (std::string dir; std::getline(dirs, dir, '|');) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusReplay, EveryInputRunsClean)
{
    std::vector<std::filesystem::path> files = Inputs();
    ASSERT_FALSE(files.empty()) << "no inputs in " << TVK_FUZZ_INPUTS;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // Named before it runs: a failing input ends the process.
        std::fprintf(stderr, "input %s\n", path.string().c_str());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << path;
    }
}

}  // namespace
