// A page painted the way the skinned pages paint: skin copied into a fresh
// back buffer, the labels drawn over it, the back buffer copied to the
// screen. Glyphs are cached by the first (untimed) paint.

#include "platform/gdi/DC.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSkinWidth = 481;
constexpr int kSkinHeight = 536;
constexpr int kClientTop = 52;

// An 8-bit palette BMP of the skin's size with a few boxes, decoded like the
// embedded skins.
std::vector<std::uint8_t> SkinFile()
{
    // BMP rows are padded to a multiple of four bytes: 481 pixels take 484.
    const std::size_t stride = (kSkinWidth + 3) / 4 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 256 palette entries
    // of four bytes, so they start at 1078.
    const std::size_t dataAt = 14 + 40 + 256 * 4;
    // Filling with zeros also sets the header fields not written below, among them the compression
    // field, where 0 means uncompressed.
    std::vector<std::uint8_t> b(dataAt + stride * kSkinHeight, 0);
    // Stores the value byte by byte, lowest first, as BMP requires, whatever the byte order of the
    // host.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, std::uint32_t(dataAt));
    put32(14, 40);
    put32(18, kSkinWidth);
    // A positive height means the rows are stored bottom-up, so y = 0 in the fill loop below is
    // the lowest row of the picture.
    put32(22, kSkinHeight);
    // Planes and bits per pixel are 16-bit fields; their values fit in the low byte and the high
    // byte stays zero.
    b[26] = 1;
    b[28] = 8;
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored as blue, green, red and a reserved byte, starting right after
        // the two headers at offset 54.
        b[54 + 4 * std::size_t(i)] = std::uint8_t(i);
        b[54 + 4 * std::size_t(i) + 1] = std::uint8_t(255 - i);
        b[54 + 4 * std::size_t(i) + 2] = std::uint8_t(i / 2);
    }
    // Gives every box of 40 by 30 pixels one palette index: at x = 80, y = 30 it is 2 * 7 + 1 * 13
    // = 27. The far corner reaches 84 + 221 = 305, which the mask wraps to 49.
    for (int y = 0; y < kSkinHeight; ++y)
        for (int x = 0; x < kSkinWidth; ++x)
            b[dataAt + std::size_t(y) * stride + std::size_t(x)] = std::uint8_t(((x / 40) * 7 + (y / 30) * 13) & 0xFF);
    return b;
}

// Owns its font through a pointer, so the CFont stays at the same address when the label is moved
// into or within the vector.
struct Label {
    CRect rect;
    COLORREF color;
    bool alignLeft;
    std::string text;
    std::unique_ptr<CFont> font;
};

// Label rectangles and texts of the kind the five pages show.
std::vector<Label> PageLabels()
{
    // Rectangles are left, top, right, bottom, relative to the client area and not to the screen.
    const struct {
        CRect rect;
        COLORREF color;
        bool left;
        const char* text;
    } rows[] = {
        {{385, 512, 475, 533}, RGB(255, 255, 255), false, "00:12:34"},
        {{54, 462, 120, 476}, RGB(180, 180, 180), false, "94.5 dB"},
        {{55, 478, 119, 490}, RGB(180, 180, 180), false, "SPL Meter"},
        {{32, 5, 330, 26}, RGB(190, 190, 190), true, "Job 1234 North gate"},
        {{83, 28, 330, 47}, RGB(190, 190, 190), true, "Job Area Description"},
        {{401, 467, 459, 487}, RGB(0, 0, 0), false, "Stop"},
        {{326, 459, 383, 471}, RGB(0, 0, 0), false, "Test: 12"},
        {{356, 12, 399, 25}, RGB(255, 64, 64), false, "OVER"},
        {{356, 30, 399, 43}, RGB(255, 64, 64), false, "UNDER"},
        {{10, 326, 45, 339}, RGB(200, 200, 200), false, "111.5"},
        {{10, 349, 45, 362}, RGB(200, 200, 200), false, "94.4"},
        {{10, 371, 45, 384}, RGB(200, 200, 200), false, "80.0"},
        {{10, 406, 45, 419}, RGB(200, 200, 200), false, "64.7"},
        {{314, 322, 443, 375}, RGB(200, 200, 200), false, "94.5"},
        {{317, 390, 436, 418}, RGB(140, 140, 140), false, "dBAF"},
        {{150, 340, 278, 360}, RGB(64, 64, 64), false, "LAeq 93.2"},
        {{150, 395, 250, 410}, RGB(64, 64, 64), false, "LCpk 121.0"},
        {{150, 440, 250, 455}, RGB(64, 64, 64), false, "LZS 95.8"},
        {{41, 100, 259, 186}, RGB(0, 0, 0), false, "93.2"},
        {{290, 139, 430, 171}, RGB(180, 180, 180), false, "dBAL"},
        {{35, 264, 170, 310}, RGB(0, 0, 0), false, "95.8"},
        {{199, 279, 315, 305}, RGB(180, 180, 180), false, "dBZS"},
        {{35, 367, 170, 413}, RGB(0, 0, 0), false, "121.0"},
        {{199, 386, 315, 410}, RGB(180, 180, 180), false, "dBCI"},
        {{168, 330, 250, 350}, RGB(210, 210, 210), false, "88.1"},
        {{168, 382, 228, 401}, RGB(210, 210, 210), false, "4 kHz"},
        {{167, 429, 233, 450}, RGB(71, 71, 71), false, "Short"},
        {{61, 92, 140, 127}, RGB(0, 0, 0), false, "10"},
        {{80, 193, 141, 221}, RGB(0, 0, 0), false, "50"},
        {{80, 269, 141, 297}, RGB(0, 0, 0), false, "90"},
        {{80, 349, 141, 375}, RGB(0, 0, 0), false, "95"},
        {{80, 428, 141, 455}, RGB(0, 0, 0), false, "99"},
        {{195, 82, 419, 135}, RGB(240, 240, 240), false, "97.3"},
        {{190, 193, 330, 221}, RGB(240, 240, 240), false, "91.0"},
        {{190, 269, 330, 297}, RGB(240, 240, 240), false, "84.6"},
        {{190, 349, 330, 375}, RGB(240, 240, 240), false, "80.2"},
        {{190, 428, 330, 455}, RGB(240, 240, 240), false, "77.9"},
        {{36, 80, 270, 139}, RGB(0, 0, 0), false, "42.7%"},
        {{39, 196, 176, 232}, RGB(0, 0, 0), false, "85.1%"},
        {{39, 273, 176, 307}, RGB(0, 0, 0), false, "84.3"},
    };
    std::vector<Label> labels;
    for (const auto& r : rows) {
        Label l{r.rect, r.color, r.left, r.text, std::make_unique<CFont>()};
        LOGFONT lf{};
        // Top minus bottom is negative, which in GDI asks for a character height rather than a
        // cell height: the first row gives 512 - 533 = -21.
        lf.lfHeight = r.rect.top - r.rect.bottom;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FF_SWISS;
        lf.SetFaceName("Tahoma");
        l.font->CreateFontIndirect(&lf);
        labels.push_back(std::move(l));
    }
    return labels;
}

struct Page {
    Page() : labels(PageLabels())
    {
        skin.LoadBmp(SkinFile());
        framebuffer = std::make_shared<Surface>(screen::kWidth, screen::kHeight);
        framebuffer->SetTrackDirty(true);
        // The client area starts 52 rows down, so row 0 of the screen DC is row 52 of the
        // framebuffer. The region given with it covers the same rectangle, rows 52 to 587.
        const CRect client(0, kClientTop, screen::kWidth, kClientTop + 536);
        screen.AttachSurface(framebuffer, client.TopLeft(), Region(client));
    }

    void DrawLabels(CDC& back)
    {
        for (Label& l : labels) {
            back.SetBkMode(TRANSPARENT);
            back.SetTextColor(l.color);
            CFont* old = back.SelectObject(l.font.get());
            // The conditional binds more loosely than |, so labels that are not left-aligned get
            // both flags and are centred both ways.
            back.DrawText(l.text, l.rect, l.alignLeft ? DT_VCENTER : DT_CENTER | DT_VCENTER);
            // The previous font goes back after each label, so the DC does not keep pointing at a
            // font owned by the page.
            back.SelectObject(old);
        }
    }

    void Paint()
    {
        const CSize client(screen::kWidth, 536);
        CDC skinDC;
        skinDC.CreateCompatibleDC(&screen);
        CBitmap* oldSkin = skinDC.SelectObject(&skin);
        CDC back;
        back.CreateCompatibleDC(&screen);
        // Declared after the DC it is selected into, so it is destroyed first; that is why the old
        // bitmap must be selected back before the function ends.
        CBitmap buffer;
        buffer.CreateCompatibleBitmap(&screen, client.cx, client.cy);
        CBitmap* oldBuffer = back.SelectObject(&buffer);
        const CSize skinSize = skin.GetSize();
        // Copied at the skin's own size, without stretching it to the client width.
        back.BitBlt(0, 0, skinSize.cx, skinSize.cy, &skinDC, 0, 0, SRCCOPY);
        DrawLabels(back);
        screen.BitBlt(0, 0, client.cx, client.cy, &back, 0, 0, SRCCOPY);
        back.SelectObject(oldBuffer);
        skinDC.SelectObject(oldSkin);
        // Tracking is switched on in the constructor, so the dirty area is collected after every
        // paint, and that cost is part of the timing.
        framebuffer->TakeDirty();
    }

    CBitmap skin;
    std::vector<Label> labels;
    std::shared_ptr<Surface> framebuffer;
    CDC screen;
};

void BM_PaintSkinnedPage(benchmark::State& state)
{
    // Built once outside the loop, so decoding the skin and creating the fonts are not timed.
    Page page;
    page.Paint();  // warms the glyph cache
    for (auto _ : state) {
        page.Paint();
        benchmark::DoNotOptimize(page.framebuffer->Row(300));
    }
    state.SetLabel(std::to_string(page.labels.size()) + " labels");
}
BENCHMARK(BM_PaintSkinnedPage)->Unit(benchmark::kMicrosecond);

// The labels alone, drawn into a kept back buffer.
void BM_PaintLabelsOnly(benchmark::State& state)
{
    // Only the labels of this page are used; its skin and framebuffer take no part in the timing.
    Page page;
    CBitmap buffer;
    buffer.CreateBitmap(screen::kWidth, 536);
    CDC back;
    back.CreateCompatibleDC(nullptr);
    // The old bitmap need not be restored here: the DC is declared after the buffer and so is
    // destroyed before it.
    back.SelectObject(&buffer);
    // An untimed first pass, so the loop below measures drawing with glyphs already cached.
    page.DrawLabels(back);
    for (auto _ : state) {
        // Nothing clears the buffer between passes, so the text is drawn over itself. The pixels
        // therefore differ from a real page; only the time counts here.
        page.DrawLabels(back);
        benchmark::DoNotOptimize(buffer.GetSurface()->Row(300));
    }
}
BENCHMARK(BM_PaintLabelsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
