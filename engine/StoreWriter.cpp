#include "engine/StoreWriter.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {
namespace {

struct Job {
    std::string key;
    std::function<void()> run;
};

class Writer {
public:
    ~Writer() {
        {
            std::unique_lock lock(mutex_);
            held_ = false;
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();  // runs what is queued first
    }

    void Submit(const std::string& key, std::function<void()> run) {
        {
            std::lock_guard lock(mutex_);
            bool replaced = false;
            for (auto& job : queue_)
                if (job.key == key) {
                    job.run = std::move(run);
                    replaced = true;
                    break;
                }
            if (!replaced) queue_.push_back(Job{key, std::move(run)});
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_all();
    }

    void Flush() {
        std::unique_lock lock(mutex_);
        held_ = false;
        wake_.notify_all();
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        wake_.notify_all();
    }
    size_t Queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    size_t Completed() {
        std::lock_guard lock(mutex_);
        return completed_;
    }

    // fork: the child must not inherit a locked mutex or a thread that is not there.
    std::mutex& mutex() { return mutex_; }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return (!queue_.empty() && !held_) || (stopping_ && queue_.empty()); });
            if (queue_.empty()) return;  // stopping
            Job job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            job.run();
            job.run = nullptr;  // whatever the job holds goes before it counts as done
            lock.lock();
            busy_ = false;
            ++completed_;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::thread thread_;
    bool busy_ = false;
    bool held_ = false;
    bool stopping_ = false;
    size_t completed_ = 0;
};

// The writer of this process.  A static holder joins it at exit; after a fork the child drops the
// parent's (without touching its thread, which does not exist in the child) and makes its own.
bool gExited = false;  // past the holder's end: jobs run at once on the caller's thread

struct Holder {
    Writer* writer = nullptr;
    ~Holder() {
        delete writer;
        writer = nullptr;
        gExited = true;
    }
};
Holder& TheHolder() {
    static Holder holder;
    return holder;
}

std::mutex& Results() {
    static std::mutex* results = new std::mutex;  // never destroyed: jobs may still run at exit
    return *results;
}

// The queue lock first, then the results lock: a job takes the results lock without the queue
// lock, and nobody takes the queue lock while holding the results lock.
void BeforeFork() {
    if (Writer* w = TheHolder().writer) w->mutex().lock();
    Results().lock();
}
void AfterForkInParent() {
    Results().unlock();
    if (Writer* w = TheHolder().writer) w->mutex().unlock();
}
void AfterForkInChild() {
    // The child's lock is a copy made while this thread held it: unlocked by the same thread.
    Results().unlock();
    TheHolder().writer = nullptr;  // left as it is (locked): its thread is the parent's
}

void InstallForkHandlers() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild); });
}

Writer& W() {
    InstallForkHandlers();
    auto& holder = TheHolder();
    if (!holder.writer) holder.writer = new Writer();
    return *holder.writer;
}

}  // namespace

void StoreWriter::Submit(const std::string& key, std::function<void()> job) {
    if (gExited) {
        job();
        return;
    }
    W().Submit(key, std::move(job));
}
void StoreWriter::Flush() {
    if (!gExited && TheHolder().writer) W().Flush();
}
std::mutex& StoreWriter::ResultsMutex() {
    InstallForkHandlers();
    return Results();
}
void StoreWriter::HoldForTests() { W().Hold(); }
void StoreWriter::ReleaseForTests() { W().Release(); }
size_t StoreWriter::QueuedForTests() { return W().Queued(); }
size_t StoreWriter::CompletedForTests() { return W().Completed(); }

}  // namespace engine
