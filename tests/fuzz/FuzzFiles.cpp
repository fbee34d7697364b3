/*
 * Gives the harnesses a scratch folder and installs it as the root of DeviceFileSystem. The first
 * call of Get does the setup, and Put or PutHost then write an input where a reader can open it.
 * Any failure in the setup aborts the process.
 */
#include "tests/fuzz/FuzzFiles.h"

#include "platform/kernel/DeviceFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

FuzzFiles& FuzzFiles::Get()
{
    static FuzzFiles files;
    return files;
}

FuzzFiles::FuzzFiles()
{
    // In memory where the machine offers it: every input is a file written,
    // and the settings file is flushed to its disk on every save.
    std::error_code ec;
    // The folder may exist without being writable, so both are tested. The error code form returns
    // false where the other would throw.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tvk-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name only after this
    // call.
    if (!::mkdtemp(pattern.data())) {
        std::perror("tvk fuzz: cannot make a scratch folder");
        std::abort();
    }
    m_root = pattern;
    std::string error;
    if (!DeviceFileSystem::SetRoot(m_root, &error)) {
        std::fprintf(stderr, "tvk fuzz: %s\n", error.c_str());
        std::abort();
    }
}

FuzzFiles::~FuzzFiles()
{
    // With an error code the removal does not throw file system errors, which must not leave a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

void FuzzFiles::Put(const std::string& devicePath, const std::uint8_t* data, std::size_t size)
{
    // A refused path is a mistake in the harness, not a result of the input bytes.
    auto host = DeviceFileSystem::ToHost(devicePath);
    if (!host)
        std::abort();
    std::filesystem::create_directories(host->parent_path());
    // The stream is a temporary, closed at the end of the statement, so the caller can open the
    // file at once.
    std::ofstream(*host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Unlike Put, this makes no folders, so name should be a plain file name. An absolute one would
// replace m_root in the join.
std::filesystem::path FuzzFiles::PutHost(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    std::filesystem::path path = m_root / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
