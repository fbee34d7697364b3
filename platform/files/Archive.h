#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFile;

// Buffered little-endian binary stream over a CFile, storing or loading.
// Values are written byte by byte. A failed flush or a read past the end
// puts the archive in a failed state: later writes are dropped and later
// reads return false, so nothing is ever written through a closed file.
class CArchive {
public:
    enum Mode { store, load };
    static constexpr std::size_t kDefaultBufferSize = 4096;

    CArchive(CFile& file, Mode mode, std::size_t bufferSize = kDefaultBufferSize);
    // Flushes a storing archive that was not closed.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    bool Failed() const { return m_failed; }
    // Bytes stored or loaded through this archive so far.
    std::uint64_t Offset() const { return m_offset; }
    const std::string& LastError() const { return m_error; }

    // Storing.
    void WriteU8(std::uint8_t v);
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteU16(std::uint16_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteF32(float v);
    void WriteF64(double v);
    void WriteBytes(const void* data, std::size_t count);
    // The wide string form: 0xFF, 0xFFFE, the count of UTF-16 code units
    // (one byte below 255, else 0xFF and 16 bits below 65534, else 0xFF,
    // 0xFFFF and 32 bits), then UTF-16LE. Input is UTF-8.
    void WriteString(const std::string& utf8);

    // Loading. Each returns false (and leaves v unchanged) past the end.
    bool ReadU8(std::uint8_t& v);
    bool ReadI8(std::int8_t& v);
    bool ReadU16(std::uint16_t& v);
    bool ReadI16(std::int16_t& v);
    bool ReadU32(std::uint32_t& v);
    bool ReadI32(std::int32_t& v);
    bool ReadF32(float& v);
    bool ReadF64(double& v);
    bool ReadBytes(void* data, std::size_t count);
    // Wide strings, and narrow ones (no marker) read as Windows-1252; the
    // result is UTF-8. A count beyond the rest of the file is damage.
    bool ReadString(std::string& utf8);
    // Bytes left to load: buffered plus the rest of the file.
    std::uint64_t Remaining() const;
    // Whether count more bytes can be read: Remaining() >= count, asked of
    // the file only when the buffer holds fewer.
    bool Holds(std::uint64_t count) const;

    // Writes the buffer to the file (storing); false when that failed.
    bool Flush();
    // Flushes a storing archive and detaches it from the file; the file
    // itself stays open. False when anything stored was lost.
    bool Close();

private:
    bool FillBuffer();
    bool ReadCount(std::uint32_t& count);
    bool Fail(const std::string& what);

    CFile* m_file;
    Mode m_mode;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;  // storing: bytes in the buffer; loading: bytes held
    std::size_t m_next = 0;  // loading: next byte to hand out
    std::uint64_t m_offset = 0;
    bool m_failed = false;
    std::string m_error;
};
