#pragma once

#include "platform/gdi/Bitmap.h"

#include <memory>

// A chart property that the owner assigns directly. Every assignment drops
// the chart's cached background, so the next paint rebuilds it in the new
// settings; reading it is a plain value.
template <typename T> class ChartSetting {
public:
    ChartSetting(T value, std::unique_ptr<CBitmap>& cache) : m_value(value), m_cache(cache) {}
    ChartSetting(const ChartSetting&) = delete;

    ChartSetting& operator=(T value)
    {
        m_value = value;
        m_cache.reset();
        return *this;
    }
    ChartSetting& operator=(const ChartSetting& other) { return *this = other.m_value; }
    operator T() const { return m_value; }
    T get() const { return m_value; }

private:
    T m_value;
    std::unique_ptr<CBitmap>& m_cache;
};
