#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SaveQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace Sdk {

std::filesystem::path ServicesFolder() {
    const std::filesystem::path folder = eng::DataFolder::Path() / "services";
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up when a file in it is
    // opened.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

namespace {
std::atomic<bool> filesEnabled{false};
constexpr std::uintmax_t kEventFileLimit = 4u * 1024u * 1024u;
} // namespace

void SetFilesEnabled(bool on) {
    filesEnabled = on;
}

bool FilesEnabled() {
    return filesEnabled;
}

void AppendJsonLine(const std::string& fileName, const Json& line) {
    if (!filesEnabled)
        return;
    // One lock covers the size check, the rename and the append, so lines from different threads
    // do not mix. The two sets remember, for the whole run, which files were checked and which
    // failures were logged.
    static std::mutex mutex;
    static std::set<std::string> reported;
    static std::set<std::string> checked;
    std::lock_guard lock(mutex);
    const std::filesystem::path file = ServicesFolder() / fileName;
    // Launch after launch the files grow: once per run, a file past the limit makes room by becoming
    // "<name>.1" (replacing the one before).
    if (checked.insert(file.string()).second) {
        std::error_code ec;
        // For a missing file file_size returns the largest possible value and sets ec, so without
        // the ec test a first launch would try to rename a file that isn't there.
        if (std::filesystem::file_size(file, ec) > kEventFileLimit && !ec)
            std::filesystem::rename(file, file.string() + ".1", ec);
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line.dump() << '\n';
    out.flush();
    if (!out && reported.insert(file.string()).second)
        eng::Log::Error("Services: cannot append to " + file.string() + "; its events are not kept");
}

bool WriteJsonFile(const std::string& fileName, const Json& content) {
    if (!filesEnabled)
        return false;
    // True means the write was handed over, not that it has reached the disk.
    eng::WriteFileAtFrameEnd(ServicesFolder() / fileName, content.dump(2) + "\n", "Services");
    return true;
}

std::optional<Json> ReadJsonFile(const std::string& fileName) {
    const std::filesystem::path file = ServicesFolder() / fileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        // An empty file is not valid JSON either, so it is logged and read as nullopt.
        return Json::parse(text.str());
    } catch (const std::exception& e) {
        eng::Log::Error("Services: " + file.string() + " is not JSON (" + e.what() + "); it is ignored");
        return std::nullopt;
    }
}

std::string NowText() {
    return eng::KeyValueStore::FormatDateTime(eng::WallClock::Now());
}

namespace {

using SteadyClock = std::chrono::steady_clock;

class WorkerThread {
public:
    // Jobs still waiting are dropped, but one already running is finished, because join waits for
    // it.
    ~WorkerThread() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void Add(double delaySeconds, std::function<void()> job) {
        // Negative delays count as zero, and so does NaN, since its comparison is false.
        const double delay = delaySeconds > 0 ? delaySeconds : 0;
        const auto due =
            SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(delay));
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            if (frameClock) {
                // Due at a frame, not a moment: a headless run then repeats frame for frame.
                const long long frames = std::max(1LL, static_cast<long long>(std::ceil(delay * kFramesPerSecond)));
                frameJobs.emplace(std::make_pair(frame + frames, serial++), std::move(job));
                return;
            }
            // The serial breaks ties, so jobs with the same due time run in the order they were
            // added and no key collides.
            jobs.emplace(std::make_pair(due, serial++), std::move(job));
            if (!thread.joinable())
                thread = std::thread([this] { Run(); });
        }
        wake.notify_all();
    }

    void WaitIdle() {
        // The moment is fixed on entry, so jobs falling due during the wait don't prolong it. Must
        // not be called from a job: running stays true until that job returns, and the wait would
        // never end.
        const auto now = SteadyClock::now();
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return !running && (jobs.empty() || jobs.begin()->first.first > now); });
    }

    void SetFrameClock(bool on) {
        std::lock_guard lock(mutex);
        // Affects later Add calls only; jobs already queued stay on the clock they were added
        // under.
        frameClock = on;
    }

    void AdvanceFrame() {
        {
            std::lock_guard lock(mutex);
            ++frame;
            const auto now = SteadyClock::now();
            while (!frameJobs.empty() && frameJobs.begin()->first.first <= frame) {
                // Moved jobs share one due time but keep their serials, so they run in the order
                // they were added.
                jobs.emplace(std::make_pair(now, frameJobs.begin()->first.second), std::move(frameJobs.begin()->second));
                frameJobs.erase(frameJobs.begin());
            }
            if (jobs.empty())
                return;
            if (!thread.joinable())
                thread = std::thread([this] { Run(); });
        }
        wake.notify_all();
        // Called after the lock is released, because WaitIdle takes the same mutex.
        WaitIdle();
    }

    void Clear() {
        decltype(jobs) droppedJobs;
        decltype(frameJobs) droppedFrameJobs;
        {
            std::unique_lock lock(mutex);
            droppedJobs.swap(jobs);
            droppedFrameJobs.swap(frameJobs);
            // A job already running is not interrupted but waited for, so none is still at work
            // when this returns. Like WaitIdle, it can't be called from a job.
            idle.wait(lock, [&] { return !running; });
        }
        // Dropped outside the lock: a job may hold a task whose cancellation reaches other queues.
    }

    // Before the thread first runs, workerId holds the default id, which no running thread has, so
    // the answer is false.
    bool OnThread() const { return std::this_thread::get_id() == workerId.load(); }

private:
    void Run() {
        workerId = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (jobs.empty()) {
                // Wakes WaitIdle and Clear to test their conditions again; the same happens before
                // sleeping until a later job.
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            auto first = jobs.begin();
            if (first->first.first > SteadyClock::now()) {
                idle.notify_all();
                // A copy: the job (and its time) may be dropped while this waits.
                const SteadyClock::time_point due = first->first.first;
                // A new job also wakes this wait, and the loop then looks at the front again, so
                // an earlier job is not held up by a later one.
                wake.wait_until(lock, due);
                continue;
            }
            std::function<void()> job = std::move(first->second);
            jobs.erase(first);
            running = true;
            // Jobs run unlocked so that they can add further jobs without deadlock; running tells
            // waiters that one is still in progress.
            lock.unlock();
            // An exception leaving the thread's function would end the process, so it is logged
            // and the next job goes on.
            try {
                job();
            } catch (const std::exception& e) {
                eng::Log::Error(std::string("Services: a stand-in job failed: ") + e.what());
            } catch (...) {
                eng::Log::Error("Services: a stand-in job failed");
            }
            // Whatever the job captured is released while unlocked and before running is cleared,
            // so waiters also wait for those destructors.
            job = nullptr;
            lock.lock();
            running = false;
        }
        idle.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    static constexpr double kFramesPerSecond = 65.0;
    std::map<std::pair<SteadyClock::time_point, unsigned long long>, std::function<void()>> jobs;
    std::map<std::pair<long long, unsigned long long>, std::function<void()>> frameJobs;
    bool frameClock = false;
    long long frame = 0;
    unsigned long long serial = 0;
    bool running = false;
    bool stopping = false;
    std::thread thread;
    // Atomic because OnThread reads it without the mutex.
    std::atomic<std::thread::id> workerId{};
};

WorkerThread& TheWorker() {
    static WorkerThread worker;
    return worker;
}

} // namespace

void Worker::After(double delaySeconds, std::function<void()> job) {
    TheWorker().Add(delaySeconds, std::move(job));
}

void Worker::SetFrameClock(bool on) {
    TheWorker().SetFrameClock(on);
}

void Worker::AdvanceFrame() {
    TheWorker().AdvanceFrame();
}

int AttachToEngine(eng::Engine& engine, bool frameClock) {
    Worker::SetFrameClock(frameClock);
    if (!frameClock)
        return 0;
    // Without this hook nothing advances the frame count, and jobs added under the frame clock
    // would never come due.
    return engine.AddHook(eng::FramePhase::Input, [] { Worker::AdvanceFrame(); }, "services.worker");
}

void Worker::WaitIdle() {
    TheWorker().WaitIdle();
}

void Worker::Clear() {
    TheWorker().Clear();
}

bool Worker::OnWorkerThread() {
    return TheWorker().OnThread();
}

} // namespace Sdk
