/*
 * Finds and deletes half-written files below a device root, judging them by name and then by file
 * type. Remove first checks the folders above the root and gives up when one is in use, then
 * clears the upload folder, then walks the tree for copies not yet renamed. That walk gathers its
 * matches and deletes them only once it is over. The root's own lock is not tested here, so the
 * caller has to hold it.
 */
#include "host/CrashLeftovers.h"

#include "host/RootLock.h"

#include <cctype>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace crashleftovers {
namespace {

constexpr const char* kSourcesFolder = "Sources";
constexpr std::string_view kUploadPrefix = ".upload-";
constexpr std::size_t kUploadRandom = 6;  // the XXXXXX of mkostemps
constexpr std::string_view kSaveAsSuffix = ".tvk.new";
// What goes with a measurement: its sidecar and its clips (NAME-event007.wav).
constexpr std::string_view kSidecarSuffix = ".json.new";
constexpr std::string_view kClipSuffix = ".wav.new";
constexpr std::string_view kClipMark = "-event";
constexpr std::size_t kClipDigits = 3;
// Enough for any device root; a larger tree is not searched to its end.
constexpr std::size_t kMaxVisited = 100000;

bool Alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The suffix must be given in lower case: only the name is folded, so NAME.TVK.NEW matches too.
bool EndsWithFolded(const std::string& s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i])
            return false;
    }
    return true;
}

// Whether a running meter holds the root lock of folder.
bool InUse(const fs::path& folder)
{
    // A folder whose lock file is missing, is a link or cannot be opened counts as not in use.
    int fd = ::open((folder / RootLock::kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared lock is refused at once while another holder has an exclusive one, and two such
    // probes do not take each other for a meter. Closing the file gives the lock back.
    bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool IsPlainFile(const fs::path& path)
{
    std::error_code ec;
    // Looks at a link itself, not its target, and an error yields another type, so links and
    // folders with a matching name stay.
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

void RemoveFile(const fs::path& path, std::vector<fs::path>& removed)
{
    std::error_code ec;
    if (IsPlainFile(path) && fs::remove(path, ec))
        removed.push_back(path);
}

}  // namespace

bool IsUploadLeftover(const std::string& name)
{
    // The least is 8 + 6 + 2 = 16 characters, the last two being the dot and one letter of
    // extension. In .upload-a1B2c3.wav the dot is at index 14.
    if (name.size() < kUploadPrefix.size() + kUploadRandom + 2 ||
        name.compare(0, kUploadPrefix.size(), kUploadPrefix) != 0)
        return false;
    std::size_t i = kUploadPrefix.size();
    for (std::size_t end = i + kUploadRandom; i < end; ++i)
        if (!Alnum(name[i]))
            return false;
    if (name[i++] != '.')
        return false;
    for (; i < name.size(); ++i)
        if (!Alnum(name[i]))
            return false;
    return true;
}

bool IsClipCopy(const std::string& name)
{
    const std::size_t tail = kClipMark.size() + kClipDigits + kClipSuffix.size();
    if (name.size() <= tail || !EndsWithFolded(name, kClipSuffix))
        return false;
    // NAME-event007.wav.new has 21 characters and a tail of 6 + 3 + 8 = 17, so the mark must be at
    // index 4.
    const std::size_t mark = name.size() - tail;
    if (name.compare(mark, kClipMark.size(), kClipMark) != 0)
        return false;
    for (std::size_t i = mark + kClipMark.size(); i < mark + kClipMark.size() + kClipDigits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool IsSaveAsLeftover(const std::string& name)
{
    for (std::string_view suffix : {kSaveAsSuffix, kSidecarSuffix})
        if (name.size() > suffix.size() && EndsWithFolded(name, suffix))
            return true;
    return IsClipCopy(name);
}

std::vector<fs::path> Remove(const fs::path& root)
{
    std::vector<fs::path> removed;
    std::error_code ec;
    for (fs::path above = root.parent_path(); !above.empty(); above = above.parent_path()) {
        if (InUse(above))
            return removed;
        // The parent of / is / again, so the loop would not end without this.
        if (above == above.root_path())
            break;
    }
    for (fs::directory_iterator it(root / kSourcesFolder, ec), end; !ec && it != end; it.increment(ec))
        if (IsUploadLeftover(it->path().filename().string()))
            RemoveFile(it->path(), removed);

    std::vector<fs::path> found;
    std::size_t visited = 0;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    // An error ends the walk without a word; what was found until then is still removed.
    for (; !ec && it != fs::recursive_directory_iterator() && ++visited <= kMaxVisited; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc) && !it->is_symlink(typeEc) && InUse(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        if (IsSaveAsLeftover(it->path().filename().string()))
            found.push_back(it->path());
    }
    for (const fs::path& path : found)
        RemoveFile(path, removed);
    return removed;
}

}  // namespace crashleftovers
