/*
 * Feeds BmpDecoder with files made by BmpBuilder and checks both the pixels decoded and the
 * refusals. Good files are compared pixel by pixel through Surface. Bad ones come from a table in
 * which a case changes the builder before Build, or the finished bytes after it, and names a part
 * of the error it expects.
 */
#include "BmpBuilder.h"

#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

struct DamageCase {
    const char* name;
    // Either step may be null, and the loop tests for that before calling it.
    std::function<void(BmpBuilder&)> setUp;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* message;  // part of the error expected
};

}  // namespace

TEST(BmpDecoderTest, DecodesBottomUpRowsWithPaddingThroughThePalette)
{
    BmpBuilder b;  // 3 x 2: rows are padded to 4 bytes
    auto s = BmpDecoder::Decode(b.Build(), nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Width(), 3);
    EXPECT_EQ(s->Height(), 2);
    // Default indices 1, 2, 3 form the top row though the file stores it last, so swapped rows
    // would give 0x000000 here.
    EXPECT_EQ(s->At(0, 0), 0xFF0000u);
    EXPECT_EQ(s->At(1, 0), 0x00FF00u);
    EXPECT_EQ(s->At(2, 0), 0x0000FFu);
    EXPECT_EQ(s->At(0, 1), 0x000000u);
    EXPECT_EQ(s->At(1, 1), 0xFF0000u);
    EXPECT_EQ(s->At(2, 1), 0x00FF00u);
}

TEST(BmpDecoderTest, DecodesTopDownRowsAndLargerInfoHeaders)
{
    // Longer headers push the palette and pixels back: with 124 bytes the palette starts at 14 +
    // 124 = 138 instead of 54.
    for (std::uint32_t infoSize : {40u, 108u, 124u}) {
        BmpBuilder b;
        b.height = -2;
        b.infoSize = infoSize;
        auto s = BmpDecoder::Decode(b.Build(), nullptr);
        ASSERT_TRUE(s) << infoSize;
        EXPECT_EQ(s->At(0, 0), 0xFF0000u);
        EXPECT_EQ(s->At(0, 1), 0x000000u);
    }
}

TEST(BmpDecoderTest, RefusesDamagedFilesWithAClearMessage)
{
    // Width -3 and the giant height are patched into finished bytes, since Build uses both fields
    // to size its buffer and run its loops. A cut at 14 + 40 + 6 leaves one and a half palette
    // entries, and indices[4] is pixel (1, 1) because 4 = 1 * 3 + 1.
    const DamageCase cases[] = {
        {"empty file", nullptr, [](auto& f) { f.clear(); }, "truncated BMP"},
        {"cut in the file header", nullptr, [](auto& f) { f.resize(10); }, "truncated BMP"},
        {"cut in the info header", nullptr, [](auto& f) { f.resize(30); }, "info header is cut off"},
        {"cut in the palette", nullptr, [](auto& f) { f.resize(14 + 40 + 6); }, "palette is cut off"},
        {"cut in the pixels", nullptr, [](auto& f) { f.pop_back(); }, "bytes of pixel data"},
        {"no signature", nullptr, [](auto& f) { f[0] = 'P'; }, "no 'BM' signature"},
        {"core header", [](auto& b) { b.infoSize = 12; }, nullptr, "info header of 12 bytes"},
        {"24-bit", [](auto& b) { b.bits = 24; }, nullptr, "bit depth 24"},
        {"4-bit", [](auto& b) { b.bits = 4; }, nullptr, "bit depth 4"},
        {"1-bit", [](auto& b) { b.bits = 1; }, nullptr, "bit depth 1"},
        {"run-length coded", [](auto& b) { b.compression = 1; }, nullptr, "compression 1"},
        {"two planes", [](auto& b) { b.planes = 2; }, nullptr, "2 planes"},
        {"zero width", [](auto& b) { b.width = 0; }, nullptr, "size 0 x 2"},
        {"zero height", [](auto& b) { b.height = 0; }, nullptr, "size 3 x 0"},
        {"negative width", nullptr, [](auto& f) { Put32(f, 18, 0xFFFFFFFD); }, "size -3 x 2"},
        {"giant height", nullptr, [](auto& f) { Put32(f, 22, 0x7FFFFFFF); }, "size 3 x 2147483647"},
        {"too many colours", [](auto& b) { b.colorsUsed = 300; }, nullptr, "300 palette colours"},
        {"pixels inside the headers", nullptr, [](auto& f) { Put32(f, 10, 20); }, "pixel data offset 20"},
        {"pixels beyond the end", nullptr, [](auto& f) { Put32(f, 10, 100000); }, "pixel data offset 100000"},
        {"index beyond the palette", [](auto& b) { b.indices[4] = 9; }, nullptr,
         "pixel (1, 1) uses colour 9 of a 4-colour palette"},
    };
    for (const auto& c : cases) {
        // A fresh builder for each case keeps one case's damage out of the next.
        BmpBuilder builder;
        if (c.setUp)
            c.setUp(builder);
        std::vector<std::uint8_t> file = builder.Build();
        if (c.damage)
            c.damage(file);
        std::string error;
        EXPECT_FALSE(BmpDecoder::Decode(file, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}
