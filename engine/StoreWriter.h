#pragma once
// The background writer of the key-value stores: one thread that writes, syncs and renames their
// files, so that a save costs the main thread only its serialisation.
//
//  * Jobs run one at a time, in the order they were handed in.
//  * A job handed in under a key (the file it writes) whose earlier job has not started yet takes
//    that job's place in the queue: while one write is in flight, later saves of the same file
//    coalesce and the latest snapshot wins.
//  * Flush waits until every job handed in so far has finished.  The stores call it at pause and
//    quit, before loading a file (so a reader in this process sees every earlier save) and in test
//    resets; the process waits for the writer at exit too.
//  * A forked child starts with an empty writer of its own (the parent's thread is not copied).
//    The fork waits for the writer's queue lock and for the results lock, so a child never starts
//    with either held by a thread it does not have (it would wait on it for ever).
//
// Jobs must not touch the main thread's objects: they carry their own bytes and hand results back
// through state they share with their owner, guarded by ResultsMutex().
//
// Example:
//     StoreWriter::Submit(path, [job, results] {
//         auto result = GuardedFile::Write(job);
//         std::lock_guard lock(StoreWriter::ResultsMutex());
//         results->push_back(result);
//     });
//     ...
//     StoreWriter::Flush();  // everything above is on disk (or failed) now
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace engine {

class StoreWriter {
public:
    static void Submit(const std::string& key, std::function<void()> job);
    static void Flush();
    // The lock over what jobs hand back to their owners (held only briefly, never while taking
    // another lock).  Held across a fork like the writer's own.
    static std::mutex& ResultsMutex();

    // Tests: while held, the writer starts no job (jobs queue and coalesce); Release or Flush ends
    // the hold.
    static void HoldForTests();
    static void ReleaseForTests();
    // Jobs waiting to start.
    static size_t QueuedForTests();
    // Jobs run since the process (or forked child) started.
    static size_t CompletedForTests();
};

}  // namespace engine
