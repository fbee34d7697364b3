/*
 * Turns a check that must run on the user-interface thread into a blocking call for another
 * thread: Check queues the work, sleeps on a shared Answer and returns what the work put there, or
 * gives up after kPatience.
 */
#include "host/UiCalibrationDesk.h"

#include "platform/ui/UiMessageQueue.h"

#include <condition_variable>
#include <mutex>

namespace {

// What the two threads share; kept alive by whichever of them ends last.
struct Answer {
    std::mutex lock;
    std::condition_variable done;
    // Tells an answer without an entry from no answer yet, and keeps a spurious wake-up from
    // ending the wait.
    bool given = false;
    std::optional<CalibrationEntry> entry;
    std::string error;
};

}  // namespace

UiCalibrationDesk::UiCalibrationDesk(std::shared_ptr<UiMessageQueue> ui, CheckOnUi check)
    : m_ui(std::move(ui)), m_check(std::move(check))
{
}

std::optional<CalibrationEntry> UiCalibrationDesk::Check(const web::CalibrationCheckRequest& request,
                                                         std::string& error)
{
    auto answer = std::make_shared<Answer>();
    // Everything is captured by value, because after a timeout the check still runs, when the
    // caller's request and perhaps this desk are gone.
    m_ui->RunWhenIdle([answer, request, check = m_check] {
        std::string why;
        std::optional<CalibrationEntry> entry = check(request, why);
        std::lock_guard guard(answer->lock);
        answer->entry = std::move(entry);
        answer->error = std::move(why);
        answer->given = true;
        answer->done.notify_all();
    });
    std::unique_lock lock(answer->lock);
    // An answer given before the wait begins is found at once, as the condition is tested first.
    if (!answer->done.wait_for(lock, kPatience, [&] { return answer->given; })) {
        error = "the meter is busy: try the check again";
        return std::nullopt;
    }
    if (!answer->entry)
        error = answer->error;
    return answer->entry;
}
