#pragma once

#include "jacket/SignalSource.h"

#include <memory>
#include <mutex>
#include <string>

// The source the jacket's inputs hear, which may be changed from any thread
// while a read is using it.
class SourceSlot {
public:
    explicit SourceSlot(std::unique_ptr<SignalSource> source) : m_source(std::move(source)) {}

    void Generate(float* pascals, std::size_t count);
    void Replace(std::unique_ptr<SignalSource> source);
    std::string Name() const;
    // What the source says of itself (SignalSource): a gap since the last
    // call, a device gone, the device found again, its trouble.
    bool TakeGap();
    bool PacesItself() const;
    bool IsGone() const;
    bool Reopen(std::string& error);
    std::string Trouble() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<SignalSource> m_source;
};
