// \Sources takes recordings up to its quota: an upload that would pass it
// is refused as storage and leaves nothing behind.
#include "host/web/RecordingUpload.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SourcesQuota : public ::testing::Test {
protected:
    std::size_t FilesIn() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
            ++n;
        return n;
    }
    TempDir dir;
    fs::path folder = dir.path() / "Sources";
    std::string error;
    web::RecordingUpload::Failure failure = web::RecordingUpload::Failure::None;
};

TEST_F(SourcesQuota, AnUploadPastTheQuotaIsRefusedAndRemoved)
{
    fs::create_directories(folder);
    std::ofstream(folder / "old.wav") << std::string(600, 'x');
    const std::string block(300, 'y');
    const struct {
        std::uint64_t quota;
        int blocks;  // of 300 bytes
        bool fits;
    } cases[] = {{1000, 1, true}, {900, 1, true}, {899, 1, false}, {1000, 2, false}, {100000, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.quota) + " bytes, " + std::to_string(c.blocks) + " blocks");
        fs::remove(folder / "new.wav");
        auto upload = web::RecordingUpload::Begin(folder, "new.wav", c.quota, error, failure);
        ASSERT_TRUE(upload) << error;
        bool written = true;
        for (int i = 0; i < c.blocks && written; ++i)
            written = upload->Write(block.data(), block.size(), error);
        EXPECT_EQ(written, c.fits) << error;
        if (!c.fits) {
            EXPECT_NE(error.find("may take 0 MB in all"), std::string::npos) << error;
            upload.reset();
            EXPECT_EQ(FilesIn(), 1u) << "the part that arrived is gone";
        }
    }
}

TEST_F(SourcesQuota, AFullFolderTakesNoUpload)
{
    fs::create_directories(folder);
    std::ofstream(folder / "old.wav") << std::string(2 * 1024 * 1024, 'x');
    auto upload = web::RecordingUpload::Begin(folder, "new.wav", 2 * 1024 * 1024, error, failure);
    EXPECT_FALSE(upload);
    EXPECT_EQ(failure, web::RecordingUpload::Failure::Storage);
    EXPECT_EQ(error, "the recordings may take 2 MB in all, and this one does not fit; remove some first");
    EXPECT_EQ(FilesIn(), 1u);
}

}  // namespace
