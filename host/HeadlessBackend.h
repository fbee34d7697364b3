#pragma once

#include "platform/ui/DisplayBackend.h"

#include <atomic>

// The null display: frames are only counted (snapshots read the screen
// itself), and the input panel's state is kept.
class HeadlessBackend : public DisplayBackend {
public:
    void Present(const Surface& screen, const Region& dirty) override;
    void SipChanged(bool up, const CRect& area) override;

    long Frames() const { return m_frames; }
    bool SipUp() const { return m_sipUp; }

private:
    std::atomic<long> m_frames{0};
    std::atomic<bool> m_sipUp{false};
};
