#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A file of the device file system, or of the host for the batch tools.
// Every failure is returned (false, 0) and described by LastError(), which
// names the file as it was opened (a device path stays a device path, so a
// message built from it shows the user nothing of the host); nothing is
// thrown at the caller.
class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,      // create, truncating an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
        modeAppend = 0x4000,      // every write goes to the end, whole (O_APPEND)
    };
    enum SeekPosition { begin, current, end };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens a device path such as "\My Documents\x.tvk" below the device root.
    bool Open(const std::string& devicePath, unsigned flags);
    // Opens a path of the host file system (tools only).
    bool OpenHost(const std::filesystem::path& hostPath, unsigned flags);

    bool IsOpen() const { return m_fd >= 0; }
    // Bytes read; 0 at the end of the file or on failure (see LastError()).
    std::size_t Read(void* buffer, std::size_t count);
    // True when every byte was written.
    bool Write(const void* buffer, std::size_t count);
    // New position from the start, or -1 on failure.
    std::int64_t Seek(std::int64_t offset, SeekPosition from);
    std::int64_t GetPosition() const;
    std::int64_t GetLength() const;
    bool SetLength(std::int64_t length);
    bool Flush();
    bool Close();
    // Whether devicePath names the file this object has open (the same file,
    // however the path is spelt or linked); false when closed or missing.
    bool IsSameFile(const std::string& devicePath) const;

    // Device-path operations on closed files; false with the reason in error.
    static bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    static bool Remove(const std::string& devicePath, std::string* error = nullptr);

    const std::filesystem::path& GetHostPath() const { return m_hostPath; }
    const std::string& LastError() const { return m_error; }

private:
    bool Fail(const std::string& what);
    bool OpenAs(const std::filesystem::path& hostPath, const std::string& name, unsigned flags);
    // "name: reason" for a failed system call.
    bool FailErrno(int error);

    int m_fd = -1;
    unsigned m_flags = 0;
    std::filesystem::path m_hostPath;
    std::string m_name;  // the path the file was opened by, for messages
    std::string m_error;
};
