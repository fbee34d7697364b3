#pragma once

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"

#include <filesystem>

// A small, sound measurement file: one test of `intervals` intervals whose
// A-weighted Leq climbs from 60 dB by 0.5 dB, then the end item.
inline bool WriteSampleMeasurement(const std::filesystem::path& path, int intervals = 5)
{
    std::filesystem::create_directories(path.parent_path());
    CFile file;
    if (!file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite))
        return false;
    CArchive ar(file, CArchive::store);
    items::WriteStartOfTest(ar, "Job 1", "Area 1", 1);
    for (int i = 0; i < intervals; ++i) {
        IntervalRecord r{};
        r.levelA.eq = 60.0f + 0.5f * float(i);
        r.levelZ.eq = 65.0f + 0.5f * float(i);
        items::WriteInterval(ar, r);
    }
    items::WriteEnd(ar);
    bool ok = ar.Close();
    file.Close();
    return ok;
}
