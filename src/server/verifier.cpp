/*
 * Runs the verification side of the server. The listener thread holds a LISTEN connection and
 * bumps the shared counter `wakeups_` under `mutex_` whenever runs are announced or it reconnects.
 * Each worker notes that counter, calls VerifyOne and, when it found nothing, sleeps on `wake_`
 * until the counter moves or a timeout passes. VerifyOne locks one pending run, checks and plays
 * it, turns the outcome into a Verdict with Judge and stores that verdict before committing. Start
 * must come before Stop, and Stop joins every thread it started.
 */
#include "server/verifier.h"

#include <sys/select.h>

#include <chrono>
#include <cstdio>

#include "server/store.h"

namespace server {

namespace {

// Uses the steady clock, so a change to the system clock cannot distort the measured verification
// time.
double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// The checks run in a fixed order and the first failure gives the reason: file checks, a missing
// or failed playback, a timeout, a refusal, a mismatch, then a lost game.
Verdict Judge(const ReplayCheck& check, const PlaybackResult* p) {
    Verdict v;
    if (check.reason) {
        v.reason = check.reason;
        return v;
    }
    if (!p || p->end == PlaybackResult::End::Failed) {
        v.reason = kReasonUnplayable;
        return v;
    }
    if (p->end == PlaybackResult::End::TimedOut) {
        v.reason = kReasonTooLong;
        return v;
    }
    if (p->result == "refused") {
        // The runner's "fingerprint" refusal is where the version comparison happens, because
        // VerifyOne passes fingerprint 0 to CheckReplay; any other refusal counts as damage.
        v.reason = p->refusal == "fingerprint" ? kReasonOtherVersion : kReasonDamaged;
        return v;
    }
    const ReplayHeader& h = check.file.header;
    // The runner compared outcome, total, seconds, life and frames with the file; the course and
    // stage it played must be the file's too.
    if (p->result != "reproduced" || p->course != h.course || p->stage != h.stage + 1) {
        v.reason = kReasonResultDiffers;
        return v;
    }
    if (p->outcome != "won") {
        v.reason = kReasonNotAWin;
        return v;
    }
    v.verified = true;
    v.total = p->total;
    v.seconds = p->seconds;
    v.life = p->life;
    return v;
}

Verifier::Verifier(const Options& options, Metrics& metrics, std::function<void()> onVerdict)
    : options_(options), metrics_(metrics), onVerdict_(std::move(onVerdict)) {}

Verifier::~Verifier() { Stop(); }

void Verifier::Start() {
    // With no workers, not even the listener is started.
    if (options_.workers <= 0) return;
    threads_.emplace_back([this] { Listen(); });
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

void Verifier::Stop() {
    // Stop can be called twice, from the owner and again from the destructor, because `threads_`
    // is emptied after the joins.
    stopping_ = true;
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

// One connection that only listens: a notification (a run was queued by any server) wakes the
// workers. After a reconnection they are woken anyway, since notifications sent meanwhile are lost.
void Verifier::Listen() {
    db::Connection c(options_.database);
    bool listening = false;
    while (!stopping_) {
        try {
            if (!listening || !c.Good()) {
                c.Ensure();
                // A new connection has no LISTEN yet, so it is issued again after every Ensure,
                // and the counter is bumped so workers rescan anything queued while disconnected.
                c.Exec("LISTEN kestovar_runs");
                listening = true;
                std::lock_guard lock(mutex_);
                ++wakeups_;
                wake_.notify_all();
            }
            const int fd = PQsocket(c.Raw());
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            // The half-second timeout bounds how long the loop takes to notice `stopping_`.
            timeval tv{0, 500000};
            if (select(fd + 1, &set, nullptr, nullptr, &tv) < 0) continue;
            // A failed read or a broken status drops the connection; the next pass reconnects
            // through Ensure.
            if (!PQconsumeInput(c.Raw()) || PQstatus(c.Raw()) != CONNECTION_OK) {
                c.Drop();
                listening = false;
                continue;
            }
            bool any = false;
            while (PGnotify* n = PQnotifies(c.Raw())) {
                PQfreemem(n);
                any = true;
            }
            if (any) {
                std::lock_guard lock(mutex_);
                ++wakeups_;
                wake_.notify_all();
            }
        } catch (const db::Unreachable&) {
            listening = false;
            // Waits one second in 100 ms steps, so Stop is not held back by a full second.
            for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestovar-server: listener: %s\n", e.what());
            listening = false;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
}

void Verifier::Work(int index) {
    db::Connection c(options_.database);
    bool reported = false;
    while (!stopping_) {
        long long seen;
        {
            std::lock_guard lock(mutex_);
            // The counter is read before looking for work, so a notification arriving during
            // VerifyOne changes it and the wait below returns at once.
            seen = wakeups_;
        }
        bool didOne = false;
        try {
            didOne = VerifyOne(c, index);
            reported = false;
        } catch (const db::Unreachable& e) {
            // `reported` keeps an outage to one message until a call succeeds again, and shortens
            // the wait to 1 s while the database is down.
            if (!reported) std::fprintf(stderr, "kestovar-server: worker %d: database unreachable: %s\n", index, e.what());
            reported = true;
            c.Drop();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestovar-server: worker %d: %s\n", index, e.what());
            c.Drop();
        }
        if (didOne) continue;
        // Nothing to do (or no database): wait for a notification, and look again every few
        // seconds in any case.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::seconds(reported ? 1 : 5), [&] { return stopping_ || wakeups_ != seen; });
    }
}

bool Verifier::VerifyOne(db::Connection& c, int index) {
    // The row lock taken below lasts until the COMMIT, so the run stays claimed for the whole
    // playback.
    c.Exec("BEGIN");
    try {
        const db::Result r = c.Exec(
            "SELECT id::text, replay FROM runs WHERE state = 'pending' ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED", {},
            true);
        if (r.Rows() == 0) {
            c.Exec("COMMIT");
            return false;
        }
        const long long id = std::stoll(r.Get(0, 0));
        const std::string bytes = r.Get(0, 1);
        const auto started = std::chrono::steady_clock::now();
        const ReplayCheck check =
            CheckReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), /*fingerprint=*/0);
        PlaybackResult playback;
        const PlaybackResult* played = nullptr;
        if (!check.reason) {
            const std::string runner = options_.runner.empty() ? DefaultRunner() : options_.runner;
            playback = PlayReplay(runner, options_.gameDir, bytes,
                                  {options_.verifyCpuSeconds, options_.verifyWallSeconds, options_.verifyMemoryMb});
            played = &playback;
        }
        const Verdict v = Judge(check, played);
        const double seconds = SecondsSince(started);
        using db::Param;
        if (v.verified)
            c.Exec("UPDATE runs SET state = 'verified', reason = NULL, total = $2, seconds = $3, life = $4, "
                   "verified_at = clock_timestamp() WHERE id = $1",
                   {Param::Int(id), Param::Int(v.total), Param::Int(v.seconds), Param::Int(v.life)});
        else
            c.Exec("UPDATE runs SET state = 'rejected', reason = $2, total = NULL, seconds = NULL, life = NULL, "
                   "verified_at = clock_timestamp() WHERE id = $1",
                   {Param::Int(id), Param::Text(v.reason)});
        // Metrics, the log line and the callback follow the COMMIT, so they only report verdicts
        // that were stored.
        c.Exec("COMMIT");
        metrics_.Verification(seconds, v.verified ? "verified" : "rejected");
        std::fprintf(stderr, "kestovar-server: worker %d: run %lld %s%s%s total %lld seconds %d life %d in %.3f s (%s)\n",
                     index, id, v.verified ? "verified" : "rejected", v.verified ? "" : ": ", v.reason.c_str(),
                     v.total, v.seconds, v.life, seconds, played ? playback.detail.c_str() : "not played");
        if (v.verified && onVerdict_) onVerdict_();
        return true;
    } catch (...) {
        // Rolls back only on a usable connection and rethrows, so Work logs the error and drops
        // the connection.
        if (c.Good()) PQclear(PQexec(c.Raw(), "ROLLBACK"));
        throw;
    }
}

}  // namespace server
