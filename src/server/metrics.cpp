/*
 * Keeps this process's request and verification counters under one mutex and renders them, with
 * the database's run counts passed in by the caller, in the Prometheus text exposition format.
 * Request and Verification may be called from any thread; Text takes the same lock, so a scrape
 * sees one consistent snapshot.
 */
#include "server/metrics.h"

#include <cstdio>

namespace server {

void Metrics::Request(const std::string& route, int status) {
    std::lock_guard lock(mutex_);
    ++requests_[{route, status}];
}

void Metrics::Verification(double seconds, const std::string& state) {
    std::lock_guard lock(mutex_);
    ++verifications_[state];
    // The histogram is cumulative: one observation raises every bucket whose bound is at least
    // `seconds`. For example, 0.3 s raises the eight buckets from 0.5 to 120. A run over 120 s
    // raises none and shows only in the +Inf bucket and the count.
    for (size_t i = 0; i < std::size(kBuckets); ++i)
        if (seconds <= kBuckets[i]) ++bucketCounts_[i];
    ++count_;
    sum_ += seconds;
}

std::string Metrics::Text(const std::map<std::string, long long>& runsByState) const {
    std::lock_guard lock(mutex_);
    std::string s;
    char line[256];
    s += "# HELP kestovar_http_requests_total HTTP requests answered, by route and status.\n"
         "# TYPE kestovar_http_requests_total counter\n";
    // std::map keeps the output ordered by route, then status.
    for (const auto& [key, n] : requests_) {
        std::snprintf(line, sizeof line, "kestovar_http_requests_total{route=\"%s\",status=\"%d\"} %lld\n",
                      key.first.c_str(), key.second, n);
        s += line;
    }
    s += "# HELP kestovar_runs Runs in the database, by state.\n# TYPE kestovar_runs gauge\n";
    // The three states are written even when the database has none, so each series reads 0 rather
    // than vanishing.
    for (const char* state : {"pending", "verified", "rejected"}) {
        const auto it = runsByState.find(state);
        std::snprintf(line, sizeof line, "kestovar_runs{state=\"%s\"} %lld\n", state,
                      it == runsByState.end() ? 0LL : it->second);
        s += line;
    }
    const auto pending = runsByState.find("pending");
    s += "# HELP kestovar_queue_length Runs waiting to be verified.\n# TYPE kestovar_queue_length gauge\n";
    s += "kestovar_queue_length " + std::to_string(pending == runsByState.end() ? 0 : pending->second) + "\n";
    s += "# HELP kestovar_verifications_total Runs this process verified or rejected.\n"
         "# TYPE kestovar_verifications_total counter\n";
    for (const auto& [state, n] : verifications_) {
        std::snprintf(line, sizeof line, "kestovar_verifications_total{state=\"%s\"} %lld\n", state.c_str(), n);
        s += line;
    }
    s += "# HELP kestovar_verification_seconds Time to verify one run (playing it included).\n"
         "# TYPE kestovar_verification_seconds histogram\n";
    for (size_t i = 0; i < std::size(kBuckets); ++i) {
        std::snprintf(line, sizeof line, "kestovar_verification_seconds_bucket{le=\"%g\"} %lld\n", kBuckets[i],
                      bucketCounts_[i]);
        s += line;
    }
    // The +Inf bucket is the total count, which the format requires to equal _count.
    std::snprintf(line, sizeof line,
                  "kestovar_verification_seconds_bucket{le=\"+Inf\"} %lld\nkestovar_verification_seconds_sum %.6f\n"
                  "kestovar_verification_seconds_count %lld\n",
                  count_, sum_, count_);
    s += line;
    return s;
}

}  // namespace server
