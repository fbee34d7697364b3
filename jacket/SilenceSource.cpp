/*
 * Answers each request by writing zeros over the samples asked for.
 */
#include "jacket/SilenceSource.h"

#include <algorithm>

void SilenceSource::Generate(float* pascals, std::size_t count) { std::fill(pascals, pascals + count, 0.0f); }
