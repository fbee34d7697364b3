/*
 * Writes an interval record to an archive and reads it back in the same field order. The stream
 * carries no field names, so Store and Load must change together. The loading helpers stop at the
 * first short read or wrong version and pass false up to the caller.
 */
#include "analysis/IntervalRecord.h"

#include "platform/files/Archive.h"

namespace {

constexpr int kGroupReservedWords = 8;

// A group takes 1 + 7·4 + 8·4 = 61 bytes. With the record's version byte, three groups, 16 bytes
// of dose figures and 9·16 of bands, that makes 344.
void StoreGroup(CArchive& ar, const LevelGroup& g)
{
    ar.WriteU8(IntervalRecord::kGroupVersion);
    for (float v : {g.pk, g.I, g.F, g.S, g.eq, g.eqs, g.pks})
        ar.WriteF32(v);
    for (int i = 0; i < kGroupReservedWords; ++i)
        ar.WriteU32(0);
}

bool Fail(std::string* error, const std::string& what, std::uint64_t offset)
{
    if (error)
        *error = what + " at offset " + std::to_string(offset);
    return false;
}

bool LoadVersion(CArchive& ar, const char* what, std::string* error)
{
    // Taken before the read, so a message gives the offset where the item starts.
    std::uint64_t at = ar.Offset();
    std::uint8_t version = 0;
    if (!ar.ReadU8(version))
        return Fail(error, std::string("truncated ") + what, at);
    // One literal serves both the record and the group version, so raising either constant means
    // changing this test too.
    if (version != 1)
        return Fail(error, std::string(what) + " version " + std::to_string(version) + ", expected 1", at);
    return true;
}

bool LoadFloats(CArchive& ar, float* const* fields, int count, std::string* error)
{
    for (int i = 0; i < count; ++i) {
        std::uint64_t at = ar.Offset();
        if (!ar.ReadF32(*fields[i]))
            return Fail(error, "truncated interval record", at);
    }
    return true;
}

bool LoadGroup(CArchive& ar, LevelGroup& g, std::string* error)
{
    if (!LoadVersion(ar, "level group", error))
        return false;
    float* const fields[] = {&g.pk, &g.I, &g.F, &g.S, &g.eq, &g.eqs, &g.pks};
    if (!LoadFloats(ar, fields, 7, error))
        return false;
    // The reserved words are read only to reach the next group; their values are ignored.
    for (int i = 0; i < kGroupReservedWords; ++i) {
        std::uint64_t at = ar.Offset();
        std::uint32_t unused;
        if (!ar.ReadU32(unused))
            return Fail(error, "truncated level group", at);
    }
    return true;
}

}  // namespace

const char* BandLabel(int k)
{
    static const char* const kLabels[kBandCount] = {"8000", "4000", "2000", "1000", "500", "250", "125", "63", "31.5"};
    return k >= 0 && k < kBandCount ? kLabels[k] : "";
}

void IntervalRecord::Store(CArchive& ar) const
{
    ar.WriteU8(kVersion);
    StoreGroup(ar, levelA);
    StoreGroup(ar, levelC);
    StoreGroup(ar, levelZ);
    ar.WriteF32(avgLevel);
    ar.WriteF32(dose);
    ar.WriteF32(projectedDose);
    ar.WriteF32(exposure);
    // Bands are stored interleaved, four floats per band, unlike the four separate arrays in
    // memory.
    for (int k = 0; k < kBandCount; ++k) {
        ar.WriteF32(bandFast[k]);
        ar.WriteF32(bandSlow[k]);
        ar.WriteF32(bandEq[k]);
        ar.WriteF32(bandEqs[k]);
    }
}

bool IntervalRecord::Load(CArchive& ar, IntervalRecord& out, std::string* error)
{
    // Reading into a local record keeps a failure halfway from leaving out partly overwritten.
    IntervalRecord r{};
    if (!LoadVersion(ar, "interval record", error) || !LoadGroup(ar, r.levelA, error) ||
        !LoadGroup(ar, r.levelC, error) || !LoadGroup(ar, r.levelZ, error))
        return false;
    float* const dose[] = {&r.avgLevel, &r.dose, &r.projectedDose, &r.exposure};
    if (!LoadFloats(ar, dose, 4, error))
        return false;
    for (int k = 0; k < kBandCount; ++k) {
        float* const quad[] = {&r.bandFast[k], &r.bandSlow[k], &r.bandEq[k], &r.bandEqs[k]};
        if (!LoadFloats(ar, quad, 4, error))
            return false;
    }
    out = r;
    return true;
}
