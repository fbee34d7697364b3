/*
 * Translates register numbers, input types and gain indices into the values the driver and codec
 * expect. A gain is split in two: CoarseDb picks the step, CoarseBits encodes it, and Fine covers
 * the rest, so both halves depend on the same table.
 */
#include "device/KDXProtocol.h"

int KDXProtocol::RegisterPosition(std::int32_t index)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        return index;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return index - 2;
    case 12:
    case 13:
    case 14:
    case 15:
        return index - 3;
    default:
        return -1;
    }
}

KDXProtocol::Routing KDXProtocol::RoutingFor(std::int32_t inputType, bool enable)
{
    // Types without a case of their own, 0 and 1 among them, keep these words.
    Routing r{0x040F, 0x060F, 1};
    switch (inputType) {
    case 2:
        r = {0x040F, 0x060F, 3};
        break;
    case 3:
        r = {0x048F, 0x068F, 0};
        break;
    case 4:
        r = {0x040F, 0x068F, 1};
        break;
    case 5:
        r = {0x040F, 0x068F, 3};
        break;
    default:
        break;
    }
    if (!enable)
        r.select = 0;
    return r;
}

namespace {

// The coarse steps of the codec, in dB, from the gain index.
std::int32_t CoarseDb(std::int32_t g)
{
    // Each step must not exceed the gains it serves, or the remainder in Fine would turn negative.
    // Gain 14 takes step 13 and fine value 197; gain 28 takes step 28 and 195.
    if (g <= 12)
        return 0;
    if (g <= 16)
        return 13;
    if (g <= 26)
        return 18;
    if (g <= 32)
        return 28;
    return 33;
}

}  // namespace

std::uint16_t KDXProtocol::CoarseBits(std::int32_t g)
{
    switch (CoarseDb(g)) {
    case 0:
        return 0x00;
    case 13:
        return 0x10;
    case 18:
        return 0x30;
    case 28:
        return 0x50;
    default:
        return 0x70;
    }
}

std::uint16_t KDXProtocol::Fine(std::int32_t g) { return static_cast<std::uint16_t>(195 + 2 * (g - CoarseDb(g))); }
