/*
 * Buffers typed little-endian values on their way to or from a CFile, in one direction fixed at
 * construction. The typed writers and readers end in WriteBytes and ReadBytes, which move data
 * through m_buffer and advance m_offset. When storing, m_used counts the bytes not yet written
 * out; when loading, it marks the end of the valid bytes and m_next the reading place. The first
 * failure sticks and stops later transfers, so a caller may run a series and test the result at
 * the end.
 */
#include "platform/files/Archive.h"

#include "platform/files/File.h"
#include "platform/files/TextCodec.h"
#include "platform/kernel/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

CArchive::CArchive(CFile& file, Mode mode, std::size_t bufferSize)
    : m_file(&file), m_mode(mode), m_buffer(std::max<std::size_t>(bufferSize, 16))
{
}

// The result of Close is lost here; a caller who must know that the last bytes were written calls
// Close first.
CArchive::~CArchive() { Close(); }

bool CArchive::Fail(const std::string& what)
{
    // The first message is kept, since later failures usually follow from it.
    if (!m_failed)
        m_error = what;
    m_failed = true;
    return false;
}

// ---- storing ---------------------------------------------------------------

void CArchive::WriteBytes(const void* data, std::size_t count)
{
    if (m_failed || !m_file || m_mode != store)
        return;
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        // A full buffer is emptied only when more bytes are waiting, so the final part stays in
        // memory until Flush or Close. With 2 places left, a 4-byte value is split 2 and 2 around
        // the flush.
        if (m_used == m_buffer.size() && !Flush())
            return;
        std::size_t n = std::min(count, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, in, n);
        m_used += n;
        m_offset += n;
        in += n;
        count -= n;
    }
}

void CArchive::WriteU8(std::uint8_t v) { WriteBytes(&v, 1); }

void CArchive::WriteU16(std::uint16_t v)
{
    std::uint8_t b[2];
    le::StoreU16(b, v);
    WriteBytes(b, 2);
}

void CArchive::WriteU32(std::uint32_t v)
{
    std::uint8_t b[4];
    le::StoreU32(b, v);
    WriteBytes(b, 4);
}

void CArchive::WriteF32(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }

void CArchive::WriteF64(double v)
{
    auto bits = std::bit_cast<std::uint64_t>(v);
    // Low half first, which makes the eight bytes one little-endian value.
    WriteU32(static_cast<std::uint32_t>(bits));
    WriteU32(static_cast<std::uint32_t>(bits >> 32));
}

void CArchive::WriteString(const std::string& utf8)
{
    std::u16string units = textcodec::Utf8ToUtf16(utf8);
    // These three bytes, FF FE FF, mark a wide string. The count that follows is in UTF-16 units,
    // not bytes: "A" becomes FF FE FF 01 41 00, and a count of 300 is stored as FF 2C 01.
    WriteU8(0xFF);
    WriteU16(0xFFFE);
    auto count = static_cast<std::uint32_t>(units.size());
    if (count < 0xFF) {
        WriteU8(static_cast<std::uint8_t>(count));
    } else if (count < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(count));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(count);
    }
    for (char16_t u : units)
        WriteU16(u);
}

bool CArchive::Flush()
{
    if (m_mode != store || !m_file)
        return !m_failed;
    if (m_failed)
        return false;
    if (m_used > 0) {
        if (!m_file->Write(m_buffer.data(), m_used))
            return Fail(m_file->LastError());
        m_used = 0;
    }
    return true;
}

bool CArchive::Close()
{
    if (!m_file)
        return !m_failed;
    bool ok = m_mode == store ? Flush() : !m_failed;
    // Only the link is dropped; the CFile itself is not closed here. A second Close finds no file
    // and reports the same outcome.
    m_file = nullptr;
    return ok;
}

// ---- loading ---------------------------------------------------------------

bool CArchive::FillBuffer()
{
    if (m_failed || !m_file || m_mode != load)
        return false;
    m_used = m_file->Read(m_buffer.data(), m_buffer.size());
    m_next = 0;
    return m_used > 0;
}

bool CArchive::ReadBytes(void* data, std::size_t count)
{
    if (m_failed)
        return false;
    if (m_used - m_next >= count) {
        std::memcpy(data, m_buffer.data() + m_next, count);
        m_next += count;
        m_offset += count;
        return true;
    }
    // Checked before copying, so a read past the end leaves data and the reading place untouched.
    if (Remaining() < count)
        return Fail("unexpected end of file at offset " + std::to_string(m_offset));
    auto* out = static_cast<std::uint8_t*>(data);
    while (count > 0) {
        if (m_next == m_used && !FillBuffer())
            return Fail("unexpected end of file");
        std::size_t n = std::min(count, m_used - m_next);
        std::memcpy(out, m_buffer.data() + m_next, n);
        m_next += n;
        m_offset += n;
        out += n;
        count -= n;
    }
    return true;
}

std::uint64_t CArchive::Remaining() const
{
    if (!m_file || m_mode != load)
        return 0;
    std::int64_t length = m_file->GetLength();
    std::int64_t position = m_file->GetPosition();
    std::uint64_t rest = length > position && position >= 0 ? static_cast<std::uint64_t>(length - position) : 0;
    // The file position runs ahead of the reader by what is still buffered. With a file of 100
    // bytes, 64 buffered and 60 of them read, this gives 36 + 4 = 40.
    return rest + (m_used - m_next);
}

bool CArchive::Holds(std::uint64_t count) const
{
    if (m_file && m_mode == load && m_used - m_next >= count)
        return true;
    return Remaining() >= count;
}

bool CArchive::ReadU8(std::uint8_t& v) { return ReadBytes(&v, 1); }

bool CArchive::ReadI8(std::int8_t& v)
{
    std::uint8_t u;
    if (!ReadU8(u))
        return false;
    v = static_cast<std::int8_t>(u);
    return true;
}

bool CArchive::ReadU16(std::uint16_t& v)
{
    std::uint8_t b[2];
    if (!ReadBytes(b, 2))
        return false;
    v = le::LoadU16(b);
    return true;
}

bool CArchive::ReadI16(std::int16_t& v)
{
    std::uint16_t u;
    if (!ReadU16(u))
        return false;
    v = static_cast<std::int16_t>(u);
    return true;
}

bool CArchive::ReadU32(std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!ReadBytes(b, 4))
        return false;
    v = le::LoadU32(b);
    return true;
}

bool CArchive::ReadI32(std::int32_t& v)
{
    std::uint32_t u;
    if (!ReadU32(u))
        return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool CArchive::ReadF32(float& v)
{
    std::uint32_t u;
    if (!ReadU32(u))
        return false;
    v = std::bit_cast<float>(u);
    return true;
}

bool CArchive::ReadF64(double& v)
{
    std::uint32_t lo, hi;
    if (!ReadU32(lo) || !ReadU32(hi))
        return false;
    v = std::bit_cast<double>(static_cast<std::uint64_t>(lo) | (static_cast<std::uint64_t>(hi) << 32));
    return true;
}

// A wide string's count: one byte, or 0xFF and 16 bits, or 0xFF, 0xFFFF
// and 32 bits.
bool CArchive::ReadCount(std::uint32_t& count)
{
    std::uint8_t b;
    if (!ReadU8(b))
        return false;
    if (b < 0xFF) {
        count = b;
        return true;
    }
    std::uint16_t w;
    if (!ReadU16(w))
        return false;
    if (w < 0xFFFF) {
        count = w;
        return true;
    }
    return ReadU32(count);
}

bool CArchive::ReadString(std::string& utf8)
{
    std::uint64_t start = m_offset;
    std::uint8_t first;
    if (!ReadU8(first))
        return false;
    bool wide = false;
    std::uint32_t count = first;
    // Below 0xFF the first byte is itself the count of a narrow string. After 0xFF, the 16-bit
    // value is the wide mark, the sign of a 32-bit count, or the count itself.
    if (first == 0xFF) {
        std::uint16_t w;
        if (!ReadU16(w))
            return false;
        if (w == 0xFFFE) {
            wide = true;
            if (!ReadCount(count))
                return false;
        } else if (w == 0xFFFF) {
            if (!ReadU32(count))
                return false;
        } else {
            count = w;
        }
    }
    // Computed in 64 bits, as twice a 32-bit count can overflow. The check against Remaining comes
    // before the allocation, so a damaged count cannot ask for gigabytes the file does not have.
    std::uint64_t bytes = static_cast<std::uint64_t>(count) * (wide ? 2 : 1);
    if (bytes > Remaining())
        return Fail("string at offset " + std::to_string(start) + " claims " + std::to_string(count) +
                    " characters, more than the file holds");
    if (wide) {
        std::u16string units(count, u'\0');
        for (auto& u : units) {
            std::uint16_t v;
            if (!ReadU16(v))
                return false;
            u = static_cast<char16_t>(v);
        }
        // utf8 is assigned only once all units are read, so a failed read leaves the caller's
        // string as it was.
        utf8 = textcodec::Utf16ToUtf8(units);
    } else {
        std::string bytesRead(count, '\0');
        if (!ReadBytes(bytesRead.data(), count))
            return false;
        utf8 = textcodec::Cp1252ToUtf8(bytesRead);
    }
    return true;
}
