#pragma once
// Token buckets by key (an address, a token): `perPeriod` requests a period, as a burst too.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
public:
    RateLimit(int perPeriod, std::chrono::seconds period) : capacity_(perPeriod), period_(period) {}
    // False when the key has used its allowance; a limit of 0 allows everything.
    bool Allow(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    int capacity_;
    std::chrono::seconds period_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
