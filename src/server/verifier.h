#pragma once
// The verification workers: each takes one pending run at a time from the database (locked with
// FOR UPDATE SKIP LOCKED for as long as it is played, so servers sharing the database never take
// the same run, and a run whose server died returns to the queue by itself), plays it and stores
// the verdict in the same transaction.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/metrics.h"
#include "server/options.h"
#include "server/playback.h"
#include "server/submission.h"

namespace server {

namespace db {
class Connection;
}

struct Verdict {
    bool verified = false;
    std::string reason;  // when rejected
    long long total = 0;
    int seconds = 0, life = 0;
};

// The verdict on a checked file and, when it was played, what the playback gave.
Verdict Judge(const ReplayCheck& check, const PlaybackResult* playback);

class Verifier {
public:
    Verifier(const Options& options, Metrics& metrics, std::function<void()> onVerdict);
    ~Verifier();
    void Start();
    void Stop();

private:
    void Work(int index);
    void Listen();
    bool VerifyOne(db::Connection& c, int index);

    const Options& options_;
    Metrics& metrics_;
    std::function<void()> onVerdict_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    long long wakeups_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace server
