/*
 * Captures the bytes a storing callback produces: StoredBytes runs it on an archive over a new
 * file, closes the archive and then the file, and ReadAll reads the result back.
 */
#pragma once

#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bytes that write(archive) stores into a new file at path.
template <class F> Bytes StoredBytes(const std::filesystem::path& path, F&& write)
{
    CFile file;
    EXPECT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite));
    CArchive ar(file, CArchive::store);
    write(ar);
    // The archive goes first, while the file it stores into is still open.
    EXPECT_TRUE(ar.Close());
    file.Close();
    return ReadAll(path);
}
