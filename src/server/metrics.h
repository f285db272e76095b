#pragma once
// The counters /metrics answers in the Prometheus text format.
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace server {

class Metrics {
public:
    void Request(const std::string& route, int status);
    void Verification(double seconds, const std::string& state);
    // `runsByState` from the database (every server's runs), the rest this process's own.
    std::string Text(const std::map<std::string, long long>& runsByState) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, long long> requests_;
    std::map<std::string, long long> verifications_;
    static constexpr double kBuckets[] = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 120};
    long long bucketCounts_[std::size(kBuckets)] = {};
    long long count_ = 0;
    double sum_ = 0;
};

}  // namespace server
