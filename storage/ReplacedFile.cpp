/*
 * Replaces a device file by writing a temporary one beside it and renaming that into place once it
 * has been written, flushed and closed. Any failure before or at the rename removes the temporary.
 */
#include "storage/ReplacedFile.h"

#include "platform/files/File.h"

namespace replacedfile {

bool Write(const std::string& devicePath, const std::string& text, std::string& error)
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
        // A failed close also fails the write, but it does not overwrite the reason of an earlier
        // failure.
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

}  // namespace replacedfile
