#pragma once
// Crash safety of a store: a child process saves new generations in a loop and is killed (SIGKILL) at
// a random moment; after every kill the caller reloads the store and checks what it finds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>

namespace testsupport {

inline void BusyWaitMicroseconds(int us) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// `saveOneGeneration` runs in the child, over and over (at most 2,000 times); `afterKill(round)` runs in
// the parent after each kill.  The child signals once its first save is through, so every round
// lands at least one save whatever the build's speed; the kill then falls among the later ones.
inline void KillWhileSaving(int rounds, const std::function<void()>& saveOneGeneration,
                            const std::function<void(int round)>& afterKill) {
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // bounded even should the parent die
            close(ready[0]);
            const char go = 1;
            for (int i = 0; i < 2000; ++i) {
                saveOneGeneration();
                if (i == 0 && write(ready[1], &go, 1) != 1) _exit(2);
            }
            _exit(0);
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        BusyWaitMicroseconds(delay(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        afterKill(round);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace testsupport
