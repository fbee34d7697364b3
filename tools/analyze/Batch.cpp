/*
 * Expands the inputs into a list of files, checks that their outputs cannot collide, and starts
 * this same program once for each file. Worker threads take files from a shared counter, catch
 * each child's two streams through pipes, and leave an Outcome under a mutex. The calling thread
 * waits for the outcomes in input order, so output keeps that order whichever child ends first.
 * Usage and folder errors are found before any child starts; after that a failing file only raises
 * the exit code.
 */
#include "tools/analyze/Batch.h"

#include "tools/cli/ExitCodes.h"
#include "tools/cli/OutputFile.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace batch {
namespace {

namespace fs = std::filesystem;

// What one child left behind. The exit code starts as a failure, so a run that never gets going
// counts as failed without further work. `done` is read and written under the lock in Run.
struct Outcome {
    int exitCode = cli::kFileOrDataError;
    std::string out, err;
    bool done = false;
};

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char above 127 may hold, hence the
    // cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extensions of libsndfile's formats: "wav", "flac", "aiff", ...
std::set<std::string> RecordingExtensions()
{
    std::set<std::string> extensions;
    int count = 0;
    // These queries concern the library and not an open file, so the handle is null.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // `format` carries the index in; the call fills in the rest, the extension among it.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.extension)
            extensions.insert(Lower(info.extension));
    }
    // The short spelling is added by hand, beside the "aiff" that the library gives.
    extensions.insert("aif");
    return extensions;
}

// A folder's recordings in the order of their names; other files are
// left alone, so that a folder may hold the tables written from it.
std::vector<std::string> Recordings(const fs::path& folder, std::string& error)
{
    static const std::set<std::string> known = RecordingExtensions();
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string extension = entry.path().extension().string();
        // The size check comes before substr(1), which throws on an empty string, and it also
        // drops a name ending in a bare dot. "TONE.WAV" gives ".WAV", then "wav", and is found; a
        // subfolder named "x.wav" is not a regular file and is passed over.
        if (entry.is_regular_file(ec) && extension.size() > 1 && known.count(Lower(extension.substr(1))))
            files.push_back(entry.path().string());
    }
    if (ec)
        error = folder.string() + ": cannot be listed (" + ec.message() + ")";
    else if (files.empty())
        error = folder.string() + ": holds no recording";
    // Directory iteration has no defined order; sorting makes the batch's output order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

int Cores()
{
    // The affinity mask counts the cores this process may use, which can be fewer than the machine
    // has. If it cannot be read, hardware_concurrency stands in, and its 0 for "unknown" becomes
    // 1.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs the program over one file and keeps what it printed.
void RunOne(const std::vector<std::string>& args, Outcome& outcome)
{
    // The pointers refer into `args`, which must stay unchanged until the child is spawned.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    // Close-on-exec matters because other workers spawn at the same time: a child that inherited
    // this pipe's write end would hold back the end of file here until it exited. The copies made
    // by dup2 below do not carry the flag, so the child keeps its own stdout and stderr.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    // /proc/self/exe is the running binary itself, whatever argv[0] or PATH say. Once it is
    // spawned, the parent must close its write ends, or the reads below would never see the end.
    int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0)
        outcome.err = "tvk7-analyze: " + args.back() + ": cannot start its analysis\n";
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&outcome.out, &outcome.err};
    // Counts the streams still to be read; after a failed spawn it is 0, so the loop is skipped
    // and the pipes are just closed.
    int open = spawned == 0 ? 2 : 0;
    char buf[65536];
    while (open > 0) {
        // Both pipes are watched together. Reading one to its end first could hang, with the child
        // blocked on the other, full pipe.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll ignores a negative descriptor, so a finished stream drops out while the
                // other goes on. An interrupted read leaves the stream open for the next round.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (spawned != 0)
        return;
    int status = 0;
    // Reaped only after both streams have ended: waiting earlier could block for good on a child
    // with a full pipe.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : cli::kFileOrDataError;
    if (WIFSIGNALED(status))
        outcome.err += "tvk7-analyze: " + args.back() + ": its analysis ended on signal " +
            std::to_string(WTERMSIG(status)) + "\n";
}

// A file of the batch's own (a JSON summary), put in place whole or not at
// all, and never over one of the inputs.
bool WriteWhole(const fs::path& target, const std::string& text, const std::vector<std::string>& inputs,
                std::string& error)
{
    for (const std::string& input : inputs) {
        std::error_code ec;
        // Compares the files themselves and not the spelling of their paths, so a link to an input
        // is caught too. A target that does not exist yet matches none.
        if (fs::equivalent(target, input, ec)) {
            error = target.string() + ": is one of the inputs";
            return false;
        }
    }
    cli::OutputFile out;
    if (!out.Open(target.string(), error))
        return false;
    std::FILE* f = std::fopen(out.WritePath().c_str(), "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose flushes the last buffered bytes and can fail even when fwrite did not. `written` is
    // tested last so that the file is closed after a short write as well.
    if (!f || std::fclose(f) != 0 || !written) {
        error = out.Name() + ": cannot be written";
        out.Discard();
        return false;
    }
    return out.Commit(error);
}

}  // namespace

bool IsBatch(const AnalyzeOptions& o)
{
    std::error_code ec;
    // A single path that does not exist is not a folder, so it is no batch.
    return o.inputs.size() > 1 || (o.inputs.size() == 1 && o.input != "-" && fs::is_directory(o.input, ec));
}

int Run(const AnalyzeOptions& o, const cli::Diagnostics& say)
{
    if (o.calibratorPath == "-" || o.settingsPath == "-")
        return say.Usage("standard input can be read once, not by each file of a batch");
    std::vector<std::string> files;
    // A folder is expanded in its place among the inputs. Other paths are taken unchecked; the
    // file's own run reports one that is missing.
    for (const std::string& input : o.inputs) {
        std::error_code ec;
        if (input == "-")
            return say.Usage("standard input cannot be one of the inputs of a batch");
        if (!fs::is_directory(input, ec)) {
            files.push_back(input);
            continue;
        }
        std::string error;
        std::vector<std::string> inFolder = Recordings(input, error);
        if (!error.empty())
            return say.Fail(error);
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    // The outputs' folders, and one name in each for every input.
    struct Folder {
        const char* option;
        // Refers to the string in the options, which outlives the list.
        const std::string& path;
        const char* extension;
    };
    std::vector<Folder> folders;
    for (const Folder& f : {Folder{"--csv", o.csvPath, ".csv"}, Folder{"--tvk", o.tvkPath, ".tvk"},
                            Folder{"--period-csv", o.periodCsvPath, ".periods.csv"}}) {
        if (f.path.empty())
            continue;
        std::error_code ec;
        if (f.path == "-" || !fs::is_directory(f.path, ec))
            return say.Usage(std::string(f.option) + " " + f.path + ": a batch writes one file for each input into " +
                             "a folder, and this is none");
        folders.push_back(f);
    }
    // Kept out of `folders` because no child gets this path from there: the summaries are written
    // below from the captured stdout.
    if (!o.jsonDir.empty()) {
        std::error_code ec;
        if (!fs::is_directory(o.jsonDir, ec))
            return say.Usage("--json=" + o.jsonDir + ": a batch writes one file for each input into a folder, and " +
                             "this is none");
    }
    const bool namedOutputs = !folders.empty() || !o.jsonDir.empty();
    std::map<std::string, std::string> stems;
    for (const std::string& file : files) {
        const std::string stem = fs::path(file).stem().string();
        // emplace keeps the earlier entry, so `at` names the first file with this stem. a/x.wav
        // and b/x.flac clash on "x", but only when files are to be written.
        auto [at, fresh] = stems.emplace(stem, file);
        if (!fresh && namedOutputs)
            return say.Usage(at->second + " and " + file + " would write the same outputs, " + stem + ".*");
    }
    // Tables into one folder: NAME.csv of one input may be NAME.periods.csv of another.
    std::map<std::string, std::string> targets;
    for (const std::string& file : files)
        for (const Folder& f : folders) {
            std::error_code ec;
            // With both tables in one folder, x.wav's periods and x.periods.wav's plain table
            // would both be x.periods.csv, though their stems differ. The canonical form makes two
            // spellings of one folder compare equal.
            const fs::path target =
                fs::weakly_canonical(fs::path(f.path) / (fs::path(file).stem().string() + f.extension), ec);
            auto [at, fresh] = targets.emplace(target.string(), file);
            if (!fresh)
                return say.Usage(at->second + " and " + file + " would write the same output, " + target.string());
        }

    std::vector<std::vector<std::string>> runs;
    for (const std::string& file : files) {
        std::vector<std::string> args = {say.Program()};
        args.insert(args.end(), o.passOn.begin(), o.passOn.end());
        for (const Folder& f : folders)
            args.push_back(std::string(f.option) + "=" +
                           (fs::path(f.path) / (fs::path(file).stem().string() + f.extension)).string());
        args.push_back("--");
        // The file must stay the last argument: RunOne names it in its messages through
        // args.back().
        args.push_back(file);
        runs.push_back(std::move(args));
    }

    // Sized before the threads start and never resized, since workers write into it by index.
    // files, runs and outcomes share that index.
    std::vector<Outcome> outcomes(runs.size());
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    // No more threads than files: --jobs 8 with 3 files starts 3.
    const int jobs = std::min<int>(o.jobs > 0 ? o.jobs : Cores(), static_cast<int>(runs.size()));
    // The workers use this function's locals by reference, so no return may come between here and
    // the joins; destroying an unjoined thread would also end the program.
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                Outcome result;
                RunOne(runs[i], result);
                std::lock_guard<std::mutex> hold(lock);
                outcomes[i] = std::move(result);
                // Set after the move, which overwrites the whole Outcome, `done` included.
                outcomes[i].done = true;
                finished.notify_all();
            }
        });

    // Each file's messages and summary as soon as those before it are out,
    // under one progress line for the whole batch.
    const bool bar = ::isatty(STDERR_FILENO) != 0;
    int worst = cli::kSuccess;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        Outcome result;
        {
            std::unique_lock<std::mutex> hold(lock);
            // The condition is tested before sleeping, so a file that finished earlier is not
            // waited for.
            finished.wait(hold, [&] { return outcomes[i].done; });
            result = std::move(outcomes[i]);
        }
        if (bar)
            std::fputs("\r\033[K", stderr);
        std::fwrite(result.err.data(), 1, result.err.size(), stderr);
        if (o.jsonDir.empty()) {
            // With a JSON folder this branch is skipped, and a failed run's stdout is dropped.
            std::fwrite(result.out.data(), 1, result.out.size(), stdout);
        } else if (result.exitCode == cli::kSuccess) {
            const fs::path target = fs::path(o.jsonDir) / (fs::path(files[i]).stem().string() + ".json");
            std::string error;
            if (!WriteWhole(target, result.out, files, error)) {
                std::fprintf(stderr, "%s: %s\n", say.Program().c_str(), error.c_str());
                // A summary that cannot be written makes its file count as failed.
                result.exitCode = cli::kFileOrDataError;
            }
        }
        std::fflush(stdout);
        if (bar)
            std::fprintf(stderr, "%zu of %zu recordings analysed", i + 1, outcomes.size());
        std::fflush(stderr);
        // Exit codes 0, 2 and 1 give a worst of 2 and two failures.
        worst = std::max(worst, result.exitCode);
        failed += result.exitCode != cli::kSuccess ? 1 : 0;
    }
    for (std::thread& t : workers)
        t.join();
    if (bar)
        std::fputs("\r\033[K", stderr);
    // The error flag stays set, so one test covers every earlier write and flush.
    if (std::ferror(stdout))
        return say.Fail("standard output: write failed");
    if (failed > 0)
        return std::max(worst,
                        say.Fail(std::to_string(failed) + " of " + std::to_string(outcomes.size()) +
                                 " recordings could not be analysed"));
    return worst;
}

}  // namespace batch
