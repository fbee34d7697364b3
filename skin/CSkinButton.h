#pragma once

#include "platform/gdi/Bitmap.h"
#include "skin/CSkinWidget.h"

#include <cstdint>

// A tap zone over the skin that shows a lit picture while it is down and,
// in toggle mode, latches. The skin shows the unlit face; a button without
// a picture never changes the screen.
class CSkinButton : public CSkinWidget {
public:
    // pictureId 0: no lit picture; negative: toggle mode with the picture of
    // the positive id.
    CSkinButton(void* owner, SkinCallback callback, int id, const CRect& rect, int pictureId);

    void Paint(CDC& dc) override;
    void Click() override;
    void Press() override;
    void Release() override;

    // Lights or darkens it without touching the latch and without
    // repainting; callers invalidate.
    void SetLit(bool lit) { down = lit ? 1 : 0; }
    void SetToggle(int mode) { toggleMode = mode; }
    bool IsLit() const { return down == 1; }

    std::int32_t down = 0;
    std::int32_t toggleMode = 0;
    std::uint8_t latched = 0;
    std::uint8_t hasPicture = 0;
    CBitmap picture;
};
