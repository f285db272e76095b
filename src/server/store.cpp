/*
 * Wraps libpq. A Connection reconnects on demand before each Exec. Failures are split in two:
 * Unreachable, where the link is dropped so the next call starts afresh, and QueryError, which
 * carries the SQLSTATE. The Pool hands out idle connections through leases and takes them back.
 * Migrate brings the schema up to date inside a single transaction.
 */
#include "server/store.h"

#include <cstdio>

namespace server::db {

namespace {

// libpq messages end in a newline, which would otherwise break the single-line log entries.
std::string Trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

Connection::~Connection() { Drop(); }

void Connection::Drop() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

void Connection::Ensure() {
    if (Good()) return;
    Drop();
    // A dead server answers within seconds, never holding a request for the system's TCP time-out.
    const char* keys[] = {"dbname", "connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count",
                          "application_name", nullptr};
    const char* values[] = {conninfo_.c_str(), "5", "10", "5", "3", "kestovar-server", nullptr};
    // With expand_dbname set to 1, the "dbname" value may be a full connection string or URI,
    // which libpq expands.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = conn_ ? Trimmed(PQerrorMessage(conn_)) : "out of memory";
        Drop();
        throw Unreachable(why);
    }
    // Notices, such as those from CREATE TABLE IF NOT EXISTS, are discarded instead of going to
    // libpq's default printer on stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Result Connection::Exec(std::string_view sql, const std::vector<Param>& params, bool binaryResult) {
    Ensure();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        // A Param without a value is sent as SQL NULL.
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? int(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    const std::string text(sql);
    // No parameter types are passed, so the server infers each one from the statement.
    PGresult* raw = PQexecParams(conn_, text.c_str(), int(params.size()), nullptr, values.data(), lengths.data(),
                                 formats.data(), binaryResult ? 1 : 0);
    Result result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    // A lost connection (the server restarted or went away) is told apart from a refused query.
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = Trimmed(PQerrorMessage(conn_));
        Drop();
        throw Unreachable(why.empty() ? "connection lost" : why);
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    // Class 57 (operator intervention: shutdown, crash, cancel) and 08 (connection) mean the same.
    if (sqlState.rfind("57", 0) == 0 || sqlState.rfind("08", 0) == 0) {
        Drop();
        throw Unreachable(Trimmed(PQresultErrorMessage(raw)));
    }
    throw QueryError(Trimmed(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_)), sqlState);
}

Pool::Lease Pool::Acquire() {
    std::unique_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            // Idle connections are reused last-in, first-out.
            c = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // There is no cap on connections: when none is idle, a new one is made.
    if (!c) c = std::make_unique<Connection>(conninfo_);
    return Lease(*this, std::move(c));
}

void Pool::Return(std::unique_ptr<Connection> c) {
    if (!c) return;
    // A connection left inside a transaction (an exception between BEGIN and COMMIT) is closed:
    // the next user must never commit or see someone else's half-done work.
    if (c->Good() && PQtransactionStatus(c->Raw()) != PQTRANS_IDLE) c->Drop();
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
}

void Migrate(Connection& c) {
    c.Exec("BEGIN");
    try {
        // This transaction-level advisory lock makes servers that start together wait for each
        // other, so each migration runs only once. The lock is released by COMMIT or ROLLBACK.
        c.Exec("SELECT pg_advisory_xact_lock(7294810001)");
        c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, name text NOT NULL, "
               "applied_at timestamptz NOT NULL DEFAULT now())");
        // coalesce gives 0 on an empty table, so every migration is then applied.
        const Result r = c.Exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
        const long long have = r.Int(0, 0);
        for (const Migration& m : Migrations()) {
            if (m.version <= have) continue;
            std::fprintf(stderr, "kestovar-server: applying migration %03d %s\n", m.version, m.name);
            // Several statements in one file: the simple query protocol runs them all.
            PGresult* raw = PQexec(c.Raw(), m.sql);
            Result wrapped(raw);
            if (!raw || (PQresultStatus(raw) != PGRES_COMMAND_OK && PQresultStatus(raw) != PGRES_TUPLES_OK))
                throw QueryError(std::string("migration ") + m.name + ": " + Trimmed(PQerrorMessage(c.Raw())), "");
            // The record is written in the same transaction, so a failed migration leaves neither
            // its changes nor its row.
            c.Exec("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
                   {Param::Int(m.version), Param::Text(m.name)});
        }
        c.Exec("COMMIT");
    } catch (...) {
        // Without the ROLLBACK, the connection would stay inside the aborted transaction.
        if (c.Good()) PQclear(PQexec(c.Raw(), "ROLLBACK"));
        throw;
    }
}

}  // namespace server::db
