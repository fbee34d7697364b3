#pragma once

#include <cstdint>

// What the jacket's driver understands: control codes, register positions,
// the routing and gain words of its codec and the configuration marker.
// The jacket stand-in keeps its own copy on purpose, so that each side
// checks the other.
class KDXProtocol {
public:
    static constexpr const char* kDeviceName = "KDX1:";

    static constexpr std::uint32_t kReadDeviceString = 0x80002000;
    static constexpr std::uint32_t kReadDeviceInfo = 0x80002008;
    static constexpr std::uint32_t kWriteRegisterBase = 0x80002400;
    static constexpr std::uint32_t kReadRegisterBase = 0x80002600;
    static constexpr std::uint32_t kSetCaptureFormat = 0x80002800;
    static constexpr std::uint32_t kReadSamples = 0x80002808;

    static constexpr int kDeviceStringBytes = 512;
    static constexpr int kCaptureFormatBytes = 12;

    static constexpr std::int32_t kCodecPort = 1;
    static constexpr std::int32_t kRoutingSelect = 7;
    static constexpr std::int32_t kStatus = 9;
    static constexpr std::int32_t kMarkerRegister = 10;
    static constexpr std::uint16_t kMarker = 0xB1B1;

    // The codec's set-up words, in the order they are sent.
    static constexpr std::uint16_t kSetupWords[] = {0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F,
                                                    0x1583, 0x1600, 0x187C, 0x1A00, 0x1C32};

    // Position of a register in the control codes, or -1 for a register
    // the driver does not offer (4, 5, 11, above 15, negative).
    static int RegisterPosition(std::int32_t index);

    struct Routing {
        std::uint16_t wordA;
        std::uint16_t wordB;
        std::uint16_t select;
    };
    // The routing words (without gain bits) and the select value of an input type.
    static Routing RoutingFor(std::int32_t inputType, bool enable);

    // Whether a gain index is one the codec can take: even, 0 to 36.
    static bool ValidGain(std::int32_t g) { return g >= 0 && g <= 36 && g % 2 == 0; }
    // Coarse gain bits of a valid gain index, ORed into a routing word.
    static std::uint16_t CoarseBits(std::int32_t g);
    // Fine value of a valid gain index: 195 plus twice the remainder in dB.
    static std::uint16_t Fine(std::int32_t g);
};
