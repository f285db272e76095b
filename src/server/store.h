#pragma once
// PostgreSQL through libpq: connections that know when the database is gone, queries with bound
// parameters only, a pool for the request handlers and the schema's migrations.
#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server::db {

// The database cannot be reached (or went away during the call): the request answers 503, the
// worker waits and tries again.
struct Unreachable : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The database answered with an error (SQLSTATE kept: "23505" is a unique constraint).
struct QueryError : std::runtime_error {
    std::string sqlState;
    QueryError(const std::string& what, std::string state) : std::runtime_error(what), sqlState(std::move(state)) {}
};

// A parameter: text, bytes (sent in binary, for bytea) or NULL.
struct Param {
    std::optional<std::string> value;
    bool binary = false;
    static Param Text(std::string v) { return {std::move(v), false}; }
    static Param Bytes(std::string v) { return {std::move(v), true}; }
    static Param Int(long long v) { return {std::to_string(v), false}; }
    static Param Null() { return {std::nullopt, false}; }
};

class Result {
public:
    explicit Result(PGresult* r) : r_(r, PQclear) {}
    int Rows() const { return PQntuples(r_.get()); }
    bool IsNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    std::string Get(int row, int col) const {
        return std::string(PQgetvalue(r_.get(), row, col), size_t(PQgetlength(r_.get(), row, col)));
    }
    long long Int(int row, int col) const { return std::stoll(Get(row, col)); }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

class Connection {
public:
    explicit Connection(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects (again) when there is no good connection; throws Unreachable.
    void Ensure();
    bool Good() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    void Drop();
    // Runs one statement; `binaryResult` answers every column in binary (bytea as its bytes).
    Result Exec(std::string_view sql, const std::vector<Param>& params = {}, bool binaryResult = false);
    PGconn* Raw() { return conn_; }

private:
    std::string conninfo_;
    PGconn* conn_ = nullptr;
};

// Connections for the request handlers: one per handler at most, made when first needed.
class Pool {
public:
    explicit Pool(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.Return(std::move(c_)); }
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }

    private:
        Pool& pool_;
        std::unique_ptr<Connection> c_;
    };
    Lease Acquire();

private:
    void Return(std::unique_ptr<Connection> c);
    std::string conninfo_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// Applies the migrations this build holds that the database lacks, all in one transaction, one
// server at a time (an advisory lock). Throws on failure.
void Migrate(Connection& c);

// The migration files built into the program: (version, name, SQL), by version.
struct Migration {
    int version;
    const char* name;
    const char* sql;
};
const std::vector<Migration>& Migrations();

}  // namespace server::db
