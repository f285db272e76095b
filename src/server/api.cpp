/*
 * Serves a leaderboard over HTTP with JSON answers, keeping players and submitted runs in a
 * database reached through a connection pool. Api::State holds the options, the metrics, three
 * rate limiters and a cache of board answers. Install wraps each route's State method so that an
 * unreachable database becomes a 503 and other exceptions a 500. A player gets a random token of
 * which only its SHA-256 is stored. Runs are submitted under that token as replay files, stored as
 * pending and deduplicated by an identity hash, and verified ones are ranked per course and stage
 * by kRankedSql. Every request first passes a per-address limit and is then logged and counted by
 * route.
 */
#include "server/api.h"

#include <sys/random.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/rate_limit.h"
#include "server/store.h"
#include "server/submission.h"

namespace server {

namespace {

using nlohmann::json;
using db::Param;

constexpr const char* kJson = "application/json";

// Compact output; invalid UTF-8 in a string is replaced instead of making dump throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(Dump(body), kJson);
}

void Error(httplib::Response& res, int status, const std::string& message) {
    Answer(res, status, json{{"error", message}});
}

// A number from the path: digits only (the route's pattern), at most 18 of them.
bool PathNumber(const std::string& text, long long& out) {
    // 18 digits stay below the largest long long, so stoll cannot overflow; the route's pattern
    // already allows only digits.
    if (text.empty() || text.size() > 18) return false;
    out = std::stoll(text);
    return true;
}

// What the log and the metrics call a request's route (never the raw path a client made up).
std::string RouteOf(const httplib::Request& req) {
    const std::string& p = req.path;
    // Fixed labels keep the number of metric series bounded however many paths clients try.
    if (p == "/api/v1/players") return "players";
    if (p == "/api/v1/runs") return "runs";
    if (p == "/healthz") return "healthz";
    if (p == "/metrics") return "metrics";
    if (p.rfind("/api/v1/runs/", 0) == 0) return p.size() > 7 && p.ends_with("/replay") ? "run_replay" : "run";
    if (p.rfind("/api/v1/boards/", 0) == 0) return "board";
    return "other";
}

// Printable ASCII only, bounded: a path is the client's text and goes into the log.
std::string Loggable(const std::string& s) {
    std::string out;
    // Space and control characters become '?', so a path can't break a log line.
    for (char c : s.substr(0, 200)) out += (c >= 0x21 && c <= 0x7E) ? c : '?';
    return out;
}

// Answers an empty optional for SQL NULL, else the cell as a number or as text.
std::optional<json> Nullable(const db::Result& r, int row, int col, bool number) {
    if (r.IsNull(row, col)) return std::nullopt;
    if (number) return json(r.Int(row, col));
    return json(r.Get(row, col));
}

json OrNull(const std::optional<json>& v) { return v ? *v : json(nullptr); }

// Ranks each player's best verified run of course $1, stage $2 (0-based). DISTINCT ON keeps each
// player's first row in the ORDER BY: highest total, then seconds, then life, then earliest
// verification and lowest id. row_number then numbers places 1, 2, 3... in that order, so ties
// never share a place. Callers append a SELECT over ranked and number further parameters from $3.
const char* kRankedSql =
    "WITH best AS (SELECT DISTINCT ON (player_id) id, player_id, total, seconds, life, verified_at FROM runs "
    "  WHERE state = 'verified' AND course = $1 AND stage = $2 "
    "  ORDER BY player_id, total DESC, seconds DESC, life DESC, verified_at, id), "
    "ranked AS (SELECT *, row_number() OVER (ORDER BY total DESC, seconds DESC, life DESC, verified_at, id) AS place "
    "  FROM best) ";

}  // namespace

std::string NewToken() {
    unsigned char bytes[32];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or fail with EINTR; the loop reads until all 32
    // bytes are filled, and any other failure throws.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random numbers from the system");
        }
        got += size_t(n);
    }
    static const char* kHex = "0123456789abcdef";
    std::string token;
    // Each byte becomes two lowercase hex digits, high nibble first: 32 bytes give the
    // 64-character token SubmitRun expects.
    for (unsigned char b : bytes) token += kHex[b >> 4], token += kHex[b & 15];
    return token;
}

struct Api::State {
    const Options& options;
    Metrics& metrics;
    db::Pool pool;
    RateLimit perAddress;
    RateLimit perToken;
    RateLimit playersPerAddress;
    std::mutex cacheMutex;
    struct CachedBoard {
        std::chrono::steady_clock::time_point at;
        std::string body;
        bool refreshing = false;
    };
    std::map<std::string, CachedBoard> boards;

    // The limits come from the options, with windows of 60 s for requests and runs and an hour for
    // new players.
    State(const Options& o, Metrics& m)
        : options(o), metrics(m), pool(o.database), perAddress(o.limitRequests, std::chrono::seconds(60)),
          perToken(o.limitRuns, std::chrono::seconds(60)), playersPerAddress(o.limitPlayers, std::chrono::seconds(3600)) {}

    std::string Address(const httplib::Request& req) const {
        if (options.trustForwardedFor && req.has_header("X-Forwarded-For")) {
            // The proxy appends the address it saw: the last entry is the one to trust.
            std::string v = req.get_header_value("X-Forwarded-For");
            // Keeps what follows the last comma, so 'a, b' gives 'b'; an empty value or one of 64
            // characters or more falls back to the socket's address.
            const size_t comma = v.rfind(',');
            if (comma != std::string::npos) v = v.substr(comma + 1);
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            if (!v.empty() && v.size() < 64) return v;
        }
        return req.remote_addr;
    }

    void CreatePlayer(const httplib::Request& req, httplib::Response& res);
    void SubmitRun(const httplib::Request& req, httplib::Response& res);
    void GetRun(const httplib::Request& req, httplib::Response& res);
    void GetReplay(const httplib::Request& req, httplib::Response& res);
    void GetBoard(const httplib::Request& req, httplib::Response& res);
    void Health(httplib::Response& res);
    void MetricsText(httplib::Response& res);
};

void Api::State::CreatePlayer(const httplib::Request& req, httplib::Response& res) {
    // The limit is checked before the body is parsed, so a refused request costs no parsing or
    // database work.
    if (!playersPerAddress.Allow(Address(req))) return Error(res, 429, "too many new players from this address");
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string())
        return Error(res, 400, "the body must be a JSON object with a string \"name\"");
    std::string name;
    // An empty reason means the name is accepted; the name stored is the one written to name.
    const std::string why = CheckPlayerName(body["name"].get<std::string>(), name);
    if (!why.empty()) return Error(res, 400, why);
    const std::string token = NewToken();
    auto c = pool.Acquire();
    try {
        // Only sha256 of the token is stored; the token itself appears only in this 201 answer.
        const db::Result r = c->Exec(
            "INSERT INTO players (name, token_hash) VALUES ($1, sha256($2::bytea)) RETURNING id::text",
            {Param::Text(name), Param::Bytes(token)});
        Answer(res, 201, json{{"id", r.Int(0, 0)}, {"token", token}});
    } catch (const db::QueryError& e) {
        // 23505 is the SQL state of a unique violation, read as a taken name; any other database
        // error goes on to the wrapper from Install.
        if (e.sqlState != "23505") throw;
        Error(res, 409, "the name is taken");
    }
}

void Api::State::SubmitRun(const httplib::Request& req, httplib::Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    const std::string token = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "";
    // Exactly 64 lowercase hex digits, the form NewToken produces; anything else is refused before
    // the database is asked.
    bool wellFormed = token.size() == 64;
    for (char ch : token) wellFormed = wellFormed && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
    if (!wellFormed) return Error(res, 401, "no or bad token");
    if (req.body.empty()) return Error(res, 400, "the body must be one stage's replay file");
    if (req.body.size() > kMaxBodyBytes) return Error(res, 413, "the body is over 64 KiB");
    auto c = pool.Acquire();
    const db::Result player = c->Exec("SELECT id::text FROM players WHERE token_hash = sha256($1::bytea)",
                                      {Param::Bytes(token)});
    if (player.Rows() == 0) return Error(res, 401, "no or bad token");
    // Counted only after the token has been found to belong to a player.
    if (!perToken.Allow(token)) return Error(res, 429, "too many runs for this player; wait a minute");

    const auto* bytes = reinterpret_cast<const uint8_t*>(req.body.data());
    const std::string identity = RunIdentity(bytes, req.body.size());
    // A file that isn't well formed is still stored, with NULL course and stage.
    const ReplayCheck check = CheckReplay(bytes, req.body.size(), 0);
    const Param course = check.wellFormed ? Param::Int(check.file.header.course) : Param::Null();
    const Param stage = check.wellFormed ? Param::Int(check.file.header.stage) : Param::Null();
    // One statement, so one transaction: the row is whole or absent. The same identity sent
    // again (by anyone) finds the run already there.
    const db::Result r = c->Exec(
        "INSERT INTO runs (player_id, replay, identity_hash, course, stage) VALUES ($1, $2, sha256($3), $4, $5) "
        "ON CONFLICT (identity_hash) DO NOTHING RETURNING id::text",
        {Param::Text(player.Get(0, 0)), Param::Bytes(req.body), Param::Bytes(identity), course, stage});
    if (r.Rows() == 1) return Answer(res, 202, json{{"id", r.Int(0, 0)}, {"state", "pending"}});
    const db::Result old = c->Exec("SELECT id::text, state FROM runs WHERE identity_hash = sha256($1)",
                                   {Param::Bytes(identity)});
    // The insert hit a conflict but the existing row can't be read back, so the client is asked to
    // retry.
    if (old.Rows() == 0) return Error(res, 503, "try again");
    // A duplicate answers 200 with the existing run's id and current state, not 202.
    Answer(res, 200, json{{"id", old.Int(0, 0)}, {"state", old.Get(0, 1)}});
}

void Api::State::GetRun(const httplib::Request& req, httplib::Response& res) {
    long long id;
    if (!PathNumber(req.matches[1], id)) return Error(res, 404, "no such run");
    auto c = pool.Acquire();
    const db::Result r = c->Exec(
        "SELECT r.id::text, r.state, r.reason, p.name, r.course, r.stage, r.total, r.seconds, r.life "
        "FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = $1",
        {Param::Int(id)});
    if (r.Rows() == 0) return Error(res, 404, "no such run");
    std::optional<json> place;
    const std::string state = r.Get(0, 1);
    if (state == "verified") {
        // The run's own course and stage fill $1 and $2; a verified run that isn't its player's
        // best is absent from ranked, so its place stays null.
        const db::Result p = c->Exec(std::string(kRankedSql) + "SELECT place FROM ranked WHERE id = $3",
                                     {Param::Text(r.Get(0, 4)), Param::Text(r.Get(0, 5)), Param::Int(id)});
        if (p.Rows() == 1) place = p.Int(0, 0);
    }
    // Stages are stored 0-based and answered 1-based: stored 0 is answered as 1.
    const std::optional<json> stage = r.IsNull(0, 5) ? std::nullopt : std::optional<json>(r.Int(0, 5) + 1);
    Answer(res, 200,
           json{{"id", id}, {"state", state}, {"reason", OrNull(Nullable(r, 0, 2, false))}, {"player", r.Get(0, 3)},
                {"course", OrNull(Nullable(r, 0, 4, true))}, {"stage", OrNull(stage)},
                {"total", OrNull(Nullable(r, 0, 6, true))}, {"seconds", OrNull(Nullable(r, 0, 7, true))},
                {"life", OrNull(Nullable(r, 0, 8, true))}, {"place", OrNull(place)}});
}

void Api::State::GetReplay(const httplib::Request& req, httplib::Response& res) {
    long long id;
    if (!PathNumber(req.matches[1], id)) return Error(res, 404, "no such run");
    auto c = pool.Acquire();
    const db::Result r = c->Exec("SELECT replay FROM runs WHERE id = $1", {Param::Int(id)}, true);
    if (r.Rows() == 0) return Error(res, 404, "no such run");
    res.status = 200;
    // Sent as a download named after the id, such as run-42.kvr.
    res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(id) + ".kvr\"");
    res.set_content(r.Get(0, 0), "application/octet-stream");
}

void Api::State::GetBoard(const httplib::Request& req, httplib::Response& res) {
    long long course, stage, limit = 10;
    // Courses are 0-2 and stages 1-3 in the path; the query below takes the stage 0-based.
    if (!PathNumber(req.matches[1], course) || !PathNumber(req.matches[2], stage) || course > 2 || stage < 1 ||
        stage > 3)
        return Error(res, 404, "no such board: courses are 0-2, stages 1-3");
    if (req.has_param("limit")) {
        const std::string v = req.get_param_value("limit");
        // At most three digits keeps stoll in range; the assignment inside the condition sets
        // limit before its range check.
        if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos ||
            (limit = std::stoll(v)) < 1 || limit > 100)
            return Error(res, 400, "limit must be 1 to 100");
    }
    // One cache entry per course, stage and limit, such as "1/2/10".
    const std::string key = std::to_string(course) + "/" + std::to_string(stage) + "/" + std::to_string(limit);
    const auto now = std::chrono::steady_clock::now();
    if (options.boardCacheMs > 0) {
        // One request reads a stale board again; the others meanwhile answer the board as it was
        // (so a busy board never sends every waiting request to the database at once).
        std::lock_guard lock(cacheMutex);
        const auto it = boards.find(key);
        // An absent entry or one with an empty body isn't shielded: every such request reads the
        // database.
        if (it != boards.end() && !it->second.body.empty()) {
            const bool fresh = now - it->second.at < std::chrono::milliseconds(options.boardCacheMs);
            if (fresh || it->second.refreshing) {
                res.status = 200;
                return res.set_content(it->second.body, kJson);
            }
            // Marked under the lock, so only one request refreshes a stale board.
            it->second.refreshing = true;
        }
    }
    // Whatever happens below, the board is no longer being read.
    struct Unmark {
        State& s;
        const std::string& key;
        // Runs on every exit from here on, a failed query included, so a board can't stay marked
        // as refreshing.
        ~Unmark() {
            std::lock_guard lock(s.cacheMutex);
            if (auto it = s.boards.find(key); it != s.boards.end()) it->second.refreshing = false;
        }
    } unmark{*this, key};
    auto c = pool.Acquire();
    const db::Result r = c->Exec(
        std::string(kRankedSql) +
            "SELECT ranked.place, p.name, ranked.total, ranked.seconds, ranked.life, ranked.id, "
            "to_char(ranked.verified_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
            "FROM ranked JOIN players p ON p.id = ranked.player_id ORDER BY ranked.place LIMIT $3",
        {Param::Int(course), Param::Int(stage - 1), Param::Int(limit)});
    json entries = json::array();
    for (int i = 0; i < r.Rows(); ++i)
        entries.push_back(json{{"place", r.Int(i, 0)}, {"player", r.Get(i, 1)}, {"total", r.Int(i, 2)},
                               {"seconds", r.Int(i, 3)}, {"life", r.Int(i, 4)}, {"run", r.Int(i, 5)},
                               {"verified_at", r.Get(i, 6)}});
    const std::string body = Dump(json{{"entries", entries}});
    if (options.boardCacheMs > 0) {
        std::lock_guard lock(cacheMutex);
        // Dropping every entry past 1000 keys bounds the cache's size.
        if (boards.size() > 1000) boards.clear();
        // The time stored is from before the query, so freshness counts from when the read
        // started.
        boards[key] = CachedBoard{now, body, false};
    }
    res.status = 200;
    res.set_content(body, kJson);
}

void Api::State::Health(httplib::Response& res) {
    auto c = pool.Acquire();
    // A failure here propagates to the /healthz handler, which answers 503.
    c->Exec("SELECT 1");
    Answer(res, 200, json{{"status", "ok"}});
}

void Api::State::MetricsText(httplib::Response& res) {
    std::map<std::string, long long> byState;
    bool up = true;
    try {
        auto c = pool.Acquire();
        const db::Result r = c->Exec("SELECT state, count(*)::text FROM runs GROUP BY state");
        // Run counts per state, handed to Metrics::Text.
        for (int i = 0; i < r.Rows(); ++i) byState[r.Get(i, 0)] = r.Int(i, 1);
    } catch (const db::Unreachable&) {
        // An unreachable database still yields metrics with kestovar_database_up at 0; other
        // exceptions are not caught here.
        up = false;
    }
    std::string text = metrics.Text(byState);
    text += "# HELP kestovar_database_up Whether the database answered this scrape.\n"
            "# TYPE kestovar_database_up gauge\nkestovar_database_up " +
            std::string(up ? "1" : "0") + "\n";
    res.status = 200;
    // Version 0.0.4 names the Prometheus text format that the HELP and TYPE lines follow.
    res.set_content(text, "text/plain; version=0.0.4");
}

Api::Api(const Options& options, Metrics& metrics) : s_(std::make_unique<State>(options, metrics)) {}
Api::~Api() = default;

void Api::BoardsChanged() {
    // Stale, not gone: the next request reads the board again while the others still get the old one.
    std::lock_guard lock(s_->cacheMutex);
    // A default time_point is the clock's epoch, so GetBoard's freshness check fails for every
    // entry while its body stays.
    for (auto& [key, board] : s_->boards) board.at = {};
}

void Api::Install(httplib::Server& http) {
    // The handlers capture s by reference, so this Api must outlive the server's use of them.
    State& s = *s_;
    // Every handler answers JSON errors; a database that went away is a 503, never a crash.
    auto guarded = [&s](void (State::*handler)(const httplib::Request&, httplib::Response&)) {
        return [&s, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                (s.*handler)(req, res);
            } catch (const db::Unreachable&) {
                Error(res, 503, "the database is unreachable; try again later");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "kestovar-server: %s %s: %s\n", req.method.c_str(), Loggable(req.path).c_str(),
                             e.what());
                Error(res, 500, "internal error");
            }
        };
    };
    http.Post("/api/v1/players", guarded(&State::CreatePlayer));
    http.Post("/api/v1/runs", guarded(&State::SubmitRun));
    http.Get(R"(/api/v1/runs/(\d+))", guarded(&State::GetRun));
    http.Get(R"(/api/v1/runs/(\d+)/replay)", guarded(&State::GetReplay));
    http.Get(R"(/api/v1/boards/(\d+)/(\d+))", guarded(&State::GetBoard));
    // Wrapped on its own so that any exception, not only an unreachable database, answers 503.
    http.Get("/healthz", [&s](const httplib::Request&, httplib::Response& res) {
        try {
            s.Health(res);
        } catch (const std::exception&) {
            Error(res, 503, "the database is unreachable");
        }
    });
    http.Get("/metrics", [&s](const httplib::Request&, httplib::Response& res) { s.MetricsText(res); });

    // Runs before routing on every request, health and metrics included; a refused request gets
    // 429 with Retry-After 60.
    http.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
        if (s.perAddress.Allow(s.Address(req))) return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Retry-After", "60");
        Error(res, 429, "too many requests from this address");
        return httplib::Server::HandlerResponse::Handled;
    });
    // The library's own refusals (no route, a body over the limit, a bad request line) in JSON too.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A body already set means a handler answered; only the library's bare refusals get a JSON
        // message.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* message = res.status == 404   ? "not found"
                              : res.status == 413 ? "the body is over 64 KiB"
                              : res.status == 405 ? "method not allowed"
                                                  : "bad request";
        Error(res, res.status, message);
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
        const std::string route = RouteOf(req);
        // Counted under RouteOf's label, never the raw path.
        s.metrics.Request(route, res.status);
        std::fprintf(stderr, "kestovar-server: %s %s %s %d %zu\n", s.Address(req).c_str(), req.method.c_str(),
                     Loggable(req.path).c_str(), res.status, res.body.size());
    });
}

}  // namespace server
