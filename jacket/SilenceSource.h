#pragma once

#include "jacket/SignalSource.h"

// No sound at all; what is left is the inputs' own noise.
class SilenceSource : public SignalSource {
public:
    SilenceSource() { SetName("silence"); }
    void Generate(float* pascals, std::size_t count) override;
};
