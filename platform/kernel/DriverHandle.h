#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

// An open handle on a stream driver's device, closed when the object goes.
// Its value may be read from any thread without a lock (IsValid); opening,
// closing and moving are for one thread at a time.
class DriverHandle {
public:
    static constexpr std::uint32_t kInvalidValue = 0xFFFFFFFF;

    // Access, sharing and creation values of Open.
    static constexpr std::uint32_t kRead = 0x80000000;
    static constexpr std::uint32_t kWrite = 0x40000000;
    static constexpr std::uint32_t kShareRead = 0x1;
    static constexpr std::uint32_t kShareWrite = 0x2;
    static constexpr std::uint32_t kCreateNew = 1;
    static constexpr std::uint32_t kCreateAlways = 2;
    static constexpr std::uint32_t kOpenExisting = 3;
    static constexpr std::uint32_t kOpenAlways = 4;
    static constexpr std::uint32_t kTruncateExisting = 5;

    enum class Error {
        None,
        NotFound,
        SharingViolation,
        InvalidParameter,
        Refused,
        InvalidHandle,
        DeviceRemoved,
        Failed
    };

    DriverHandle() = default;
    ~DriverHandle() { Close(); }
    DriverHandle(DriverHandle&& other) noexcept : m_value(other.m_value.exchange(kInvalidValue)) {}
    DriverHandle& operator=(DriverHandle&& other) noexcept;
    DriverHandle(const DriverHandle&) = delete;
    DriverHandle& operator=(const DriverHandle&) = delete;

    // Opens a registered device by name ("KDX1:", any letter case). Devices
    // exist or not: only kOpenExisting is accepted. A handle conflicts with
    // the open ones as files do: each side's access must be allowed by the
    // other side's sharing. Invalid on failure, with the reason in *error.
    static DriverHandle Open(std::string_view name, std::uint32_t access, std::uint32_t share, std::uint32_t creation,
                             Error* error = nullptr);

    bool IsValid() const { return m_value.load() != kInvalidValue; }
    std::uint32_t Value() const { return m_value.load(); }

    // The driver's I/O control call; false on an invalid handle, on a device
    // that has been removed and when the driver fails.
    bool IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                   std::uint32_t* returned, Error* error = nullptr) const;
    // Closes the handle (the value becomes kInvalidValue); false if it was not open.
    bool Close();

private:
    explicit DriverHandle(std::uint32_t value) : m_value(value) {}

    std::atomic<std::uint32_t> m_value{kInvalidValue};
};
