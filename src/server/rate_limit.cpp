/*
 * A token bucket per key. Each key holds up to capacity_ tokens and refills linearly at capacity_
 * per period. A new key starts full, so it may spend its whole allowance in one burst. For
 * example, with 30 per 60 s the rate is 0.5 tokens/s: a key that has just emptied its bucket
 * regains 2 tokens after 4 s.
 */
#include "server/rate_limit.h"

#include <algorithm>

namespace server {

bool RateLimit::Allow(const std::string& key) {
    if (capacity_ <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    const double perSecond = capacity_ / std::chrono::duration<double>(period_).count();
    std::lock_guard lock(mutex_);
    // Full buckets are forgotten now and then, so that many addresses cannot grow the table for good.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double refilled = it->second.tokens + std::chrono::duration<double>(now - it->second.at).count() * perSecond;
            it = refilled >= capacity_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{double(capacity_), now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min<double>(capacity_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond);
        b.at = now;
    }
    // Under one token is a refusal. The fraction already refilled is kept, because `at` was moved
    // forward with it.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace server
