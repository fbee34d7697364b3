/*
 * Writes 16-bit samples to a mono float WAV file through libsndfile, and leaves a clip on disk
 * only when Close has succeeded. Create opens the file, Write appends in blocks and counts what
 * was taken, and Close checks that count against the finished file. A failure or an early
 * destruction deletes the file.
 */
#include "host/ClipWriter.h"

#include "analysis/ClipNote.h"

#include <sndfile.h>

#include <algorithm>

std::unique_ptr<ClipWriter> ClipWriter::Create(const std::filesystem::path& path, double calibrationDb,
                                               std::string& error)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = path.string() + ": " + sf_strerror(nullptr);
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return nullptr;
    }
    // From here the writer owns the handle, so an early return also closes and deletes the file.
    std::unique_ptr<ClipWriter> writer(new ClipWriter(file, path));
    if (sf_set_string(file, SF_STR_COMMENT, ClipNote(calibrationDb).c_str()) != 0) {
        writer->Fail(sf_strerror(file), error);
        return nullptr;
    }
    return writer;
}

ClipWriter::~ClipWriter() { Abandon(); }

bool ClipWriter::Fail(const std::string& why, std::string& error)
{
    // The reason arrives as a string already copied from the library, so it outlives the handle
    // that Abandon closes.
    error = m_path.string() + ": " + why;
    Abandon();
    return false;
}

void ClipWriter::Abandon()
{
    // A null handle means there is nothing to discard. After a successful Close this is what makes
    // the destructor leave the clip alone.
    if (!m_file)
        return;
    sf_close(m_file);
    m_file = nullptr;
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
}

bool ClipWriter::Write(const std::int16_t* counts, std::size_t count, std::string& error)
{
    if (!m_file) {
        error = m_path.string() + ": closed";
        return false;
    }
    // Counts the elements of m_floats, which must stay a true array for sizeof to give its length.
    constexpr std::size_t kStep = sizeof m_floats / sizeof m_floats[0];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kStep, count - done);
        // Maps -32768 to -1.0 and 16384 to 0.5. Dividing by a power of two loses nothing in a
        // float.
        for (std::size_t i = 0; i < n; ++i)
            m_floats[i] = static_cast<float>(counts[done + i]) / 32768.0f;
        if (sf_writef_float(m_file, m_floats, static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
            return Fail(sf_strerror(m_file), error);
        done += n;
        // Counted only after the whole block was accepted, as Close compares the file with this
        // total.
        m_frames += static_cast<std::int64_t>(n);
    }
    return true;
}

bool ClipWriter::Close(std::string& error)
{
    if (!m_file) {
        error = m_path.string() + ": closed";
        return false;
    }
    // The header's sizes are written at the close, and a full disk may
    // show only then.
    sf_write_sync(m_file);
    if (sf_error(m_file) != SF_ERR_NO_ERROR)
        return Fail(sf_strerror(m_file), error);
    // Cleared before the close so that the destructor cannot close it again. Abandon does nothing
    // from here on, which is why later failures remove the file themselves.
    SNDFILE* file = m_file;
    m_file = nullptr;
    std::string why;
    if (sf_close(file) != 0)
        why = sf_strerror(nullptr);
    // A write the system took but could not keep shows as a short file:
    // the clip is read back as any reader will.
    SF_INFO info{};
    if (why.empty()) {
        if (SNDFILE* back = sf_open(m_path.c_str(), SFM_READ, &info)) {
            sf_close(back);
            if (info.frames != m_frames || info.channels != 1)
                why = "it holds " + std::to_string(info.frames) + " of its " + std::to_string(m_frames) + " samples";
        } else {
            why = std::string("it cannot be read back (") + sf_strerror(nullptr) + ")";
        }
    }
    if (why.empty())
        return true;
    error = m_path.string() + ": " + why;
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
    return false;
}
