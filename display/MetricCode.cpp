/*
 * Maps a stored metric code to its display name and to the float it reads in an interval record.
 * Both lookups work by code ranges, so the numbering, the label table and the slot order in
 * GroupField must stay in step.
 */
#include "display/MetricCode.h"

#include "analysis/IntervalRecord.h"

#include <array>

namespace {

// Indexed by the code itself; the empty entry 0 keeps LAF at 1.
constexpr std::array<std::string_view, 22> kLabels = {
    "",      "LAF",  "LAS",   "LAI",  "LApks", "LApk", "LAeqs", "LAeq", "LCF",   "LCS",   "LCI",
    "LCpks", "LCpk", "LCeqs", "LCeq", "LZF",   "LZS",  "LZI",   "LZpk", "LZpks", "LZeqs", "LZeq",
};

const float* GroupField(const LevelGroup& g, unsigned slot)
{
    switch (slot) {
    case 0:
        return &g.F;
    case 1:
        return &g.S;
    case 2:
        return &g.I;
    case 3:
        return &g.pks;
    case 4:
        return &g.pk;
    case 5:
        return &g.eqs;
    default:
        return &g.eq;
    }
}

}  // namespace

std::string_view MetricLabel(MetricCode code)
{
    if (code >= 1 && code < kLabels.size())
        return kLabels[code];
    if (code >= metric::kFirstRunBand && code <= metric::kLast)
        return "dB";
    return {};
}

// The result points into the record and is valid only as long as the record is.
const float* MetricField(const IntervalRecord& record, MetricCode code)
{
    if (code >= metric::LAF && code <= metric::LAeq)
        return GroupField(record.levelA, code - metric::LAF);
    if (code >= metric::LCF && code <= metric::LCeq)
        return GroupField(record.levelC, code - metric::LCF);
    // Z numbers its peaks the other way round: LZpk is slot 18 - 15 = 3, which GroupField would
    // read as pks. Both peaks must therefore be caught before the range test.
    if (code == metric::LZpk)
        return &record.levelZ.pk;
    if (code == metric::LZpks)
        return &record.levelZ.pks;
    if (code >= metric::LZF && code <= metric::LZeq)
        return GroupField(record.levelZ, code - metric::LZF);
    // The band arrays run from 8 kHz down; the codes from 31.5 Hz up.
    if (code >= metric::kFirstRunBand && code < metric::kFirstIntervalBand)
        return &record.bandEq[kBandCount - 1 - (code - metric::kFirstRunBand)];
    if (code >= metric::kFirstIntervalBand && code <= metric::kLast)
        return &record.bandEqs[kBandCount - 1 - (code - metric::kFirstIntervalBand)];
    return nullptr;
}
