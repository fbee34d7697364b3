/*
 * Streams one recording into a hidden temporary file and gives it its real name only at the end.
 * Begin checks the folder, the name and the quota and opens the file; Write appends chunks within
 * the room left; Commit syncs, closes, tests and places it. A failure on the way goes through
 * Discard, which closes the descriptor and removes the file, so later calls find m_fd at -1 and
 * are refused. The destructor does the same for an upload that was abandoned.
 */
#include "host/web/RecordingUpload.h"

#include "jacket/WavSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace web {
namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
}

std::string StorageTrouble(int err)
{
    if (err == ENOSPC || err == EDQUOT)
        return "the device has no room left for the recording";
    return std::string("the recording could not be stored (") + std::strerror(err) + ")";
}

// Names `from` as `to` unless `to` exists: rename without replacing, or a
// link and an unlink where the file system cannot do that.
int PlaceWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS are how a missing flag or call shows itself, and lead to the fallback;
    // other errors, EEXIST among them, are the answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // link fails with EEXIST when the target is there, so this way replaces nothing either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Makes the new name itself last through a crash, as syncing a file need not cover its folder
// entry. A failure is passed over, since the recording is already in place by then.
void SyncFolder(const fs::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Bytes the regular files below folder hold.
std::uint64_t FolderBytes(const fs::path& folder)
{
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc))
            total += it->file_size(fileEc);
    }
    return total;
}

std::string QuotaFull(std::uint64_t quota)
{
    return "the recordings may take " + std::to_string(quota / (1024 * 1024)) +
        " MB in all, and this one does not fit; remove some first";
}

}  // namespace

// Goes through the folder instead of asking for one path, so that "Take.WAV" is found for
// "take.wav" on a host that tells case apart. Only A to Z are folded.
bool RecordingUpload::Taken(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    std::string wanted = Lower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted)
            return true;
    }
    return false;
}

std::unique_ptr<RecordingUpload> RecordingUpload::Begin(const fs::path& folder, const std::string& name,
                                                        std::uint64_t quota, std::string& error, Failure& failure)
{
    // Set ahead so that the plain refusals below count as storage trouble; a taken name sets its
    // own.
    failure = Failure::Storage;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "the folder for recordings cannot be made";
        return nullptr;
    }
    if (Taken(folder, name)) {
        failure = Failure::Exists;
        error = "a recording named \"" + name + "\" is there already; give this one another name";
        return nullptr;
    }
    const std::uint64_t used = FolderBytes(folder);
    if (used >= quota) {
        error = QuotaFull(quota);
        return nullptr;
    }
    // Hidden, and with the recording's own extension, which is what some
    // formats are known by.
    std::string ext = fs::path(name).extension().string();
    std::string pattern = (folder / (".upload-XXXXXX" + ext)).string();
    // mkostemps fills in the six X in place and needs the length of what follows them: 4 for
    // ".wav".
    int fd = ::mkostemps(pattern.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (fd < 0) {
        error = StorageTrouble(errno);
        return nullptr;
    }
    std::unique_ptr<RecordingUpload> u(new RecordingUpload);
    u->m_fd = fd;
    u->m_temp = pattern;
    u->m_folder = folder;
    u->m_target = folder / name;
    u->m_name = name;
    // `used` is below `quota` here, so the difference is above zero.
    u->m_room = quota - used;
    u->m_quota = quota;
    failure = Failure::None;
    return u;
}

RecordingUpload::~RecordingUpload()
{
    if (!m_committed)
        Discard();
}

void RecordingUpload::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the upload as over, so a second Discard closes nothing.
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool RecordingUpload::Write(const char* data, std::size_t size, std::string& error)
{
    if (m_fd < 0) {
        error = "the recording could not be stored";
        return false;
    }
    // m_size never passes m_room, so the subtraction cannot wrap. With room for 100 bytes and 70
    // written, a chunk of 40 is refused whole.
    if (size > m_room - m_size) {
        error = QuotaFull(m_quota);
        Discard();
        return false;
    }
    // write may take only part of the chunk; the loop goes on with the rest.
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = StorageTrouble(n < 0 ? errno : EIO);
            Discard();
            return false;
        }
        data += n;
        size -= std::size_t(n);
        m_size += std::uint64_t(n);
    }
    return true;
}

bool RecordingUpload::Commit(std::string& error, Failure& failure)
{
    failure = Failure::Storage;
    if (m_fd < 0) {
        error = "the recording could not be stored";
        return false;
    }
    // On the disk before it gets its name: a crash leaves a hidden file,
    // never a named one cut short.
    int synced = ::fsync(m_fd);
    // Kept now because close may overwrite errno.
    int err = errno;
    int closed = ::close(m_fd);
    // Cleared even when close failed, or Discard would close the same number again.
    m_fd = -1;
    if (synced != 0 || closed != 0) {
        error = StorageTrouble(synced != 0 ? err : errno);
        Discard();
        return false;
    }
    if (m_size == 0) {
        failure = Failure::Unplayable;
        error = "\"" + m_name + "\" is empty";
        Discard();
        return false;
    }
    std::string why;
    if (!WavSource::Open(m_temp.string(), why)) {
        // The jacket's reason without the hidden file's path.
        std::string prefix = "wav:" + m_temp.string() + ": ";
        if (why.rfind(prefix, 0) == 0)
            why = why.substr(prefix.size());
        failure = Failure::Unplayable;
        error = "\"" + m_name + "\" was not kept: the jacket cannot play it (" + why + ")";
        Discard();
        return false;
    }
    // Another upload may have taken the name, in another case, meanwhile.
    int placed = Taken(m_folder, m_name) ? EEXIST : PlaceWithoutReplacing(m_temp, m_target);
    if (placed != 0) {
        failure = placed == EEXIST ? Failure::Exists : Failure::Storage;
        error = placed == EEXIST ? "a recording named \"" + m_name + "\" is there already; give this one another name"
                                 : StorageTrouble(placed);
        Discard();
        return false;
    }
    // The hidden name is gone, so there is nothing left to remove.
    m_temp.clear();
    m_committed = true;
    SyncFolder(m_folder);
    failure = Failure::None;
    return true;
}

}  // namespace web
