/*
 * Reads short text files whole up to a bound, and replaces them by way of a temporary file that is
 * renamed into place. Errors come back as a bare reason without the path.
 */
#include "storage/SmallFile.h"

#include "platform/files/File.h"

namespace smallfile {

bool Read(CFile& file, std::size_t most, const char* kind, std::string& text, std::string& error)
{
    // One byte more than the bound is asked for: with a bound of 4096, getting 4097 bytes proves
    // the file too long, while exactly 4096 still passes.
    std::string buffer(most + 1, '\0');
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n > most) {
        error = std::string("longer than a ") + kind;
        return false;
    }
    buffer.resize(n);
    text = std::move(buffer);
    return true;
}

bool Replace(const std::string& devicePath, const std::string& text, std::string& error)
{
    const std::string temporary = devicePath + ".new";
    std::string why;
    bool ok;
    {
        CFile file;
        ok = file.Open(temporary, CFile::modeCreate | CFile::modeWrite) && file.Write(text.data(), text.size()) &&
            file.Flush();
        if (!ok)
            why = file.LastError();
        // Close runs after a failed write too, but its error counts only when nothing failed
        // before it, so the first reason is the one told.
        if (file.IsOpen() && !file.Close() && ok) {
            ok = false;
            why = file.LastError();
        }
    }
    if (ok && !CFile::Rename(temporary, devicePath, &why)) {
        ok = false;
        if (why.empty())
            why = "it cannot be renamed into place";
    }
    if (ok)
        return true;
    CFile::Remove(temporary);
    error = why.empty() ? std::string("it cannot be written") : why;
    return false;
}

}  // namespace smallfile
