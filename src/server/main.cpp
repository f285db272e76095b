// kestovar-server: the online ranking. Runs are verified by playing them with the game's own
// headless runner; players, runs and boards live in PostgreSQL.
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/api.h"
#include "server/options.h"
#include "server/store.h"
#include "server/verifier.h"

namespace {

bool SplitListen(const std::string& listen, std::string& host, int& port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon + 1 >= listen.size()) return false;
    host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string p = listen.substr(colon + 1);
    if (p.find_first_not_of("0123456789") != std::string::npos || p.size() > 5) return false;
    port = std::stoi(p);
    return !host.empty() && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    server::Options options;
    std::string error;
    if (!server::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kestovar-server: %s\n%s", error.c_str(), server::UsageText());
        return 2;
    }
    std::string host;
    int port = 0;
    if (!SplitListen(options.listen, host, port)) {
        std::fprintf(stderr, "kestovar-server: --listen wants ADDRESS:PORT, not %s\n", options.listen.c_str());
        return 2;
    }
    setvbuf(stderr, nullptr, _IOLBF, 0);
    // Signals are taken by one thread of their own; every other thread is made with them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The schema first: until the database answers there is nothing to serve.
    for (int attempt = 0;; ++attempt) {
        try {
            server::db::Connection c(options.database);
            server::db::Migrate(c);
            break;
        } catch (const server::db::Unreachable& e) {
            if (attempt % 10 == 0) std::fprintf(stderr, "kestovar-server: waiting for the database: %s\n", e.what());
            timespec wait{1, 0};
            siginfo_t info;
            if (sigtimedwait(&signals, &info, &wait) > 0) return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestovar-server: the schema could not be brought up to date: %s\n", e.what());
            return 1;
        }
    }

    server::Metrics metrics;
    server::Api api(options, metrics);
    server::Verifier verifier(options, metrics, [&api] { api.BoardsChanged(); });

    httplib::Server http;
    const int threads = options.httpThreads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    http.set_payload_max_length(server::kMaxBodyBytes);
    // Slow clients: a request must arrive within 5 s, an idle kept-alive connection closes after 5 s.
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    // A kept-alive connection is closed when idle, not after a count of requests: every close costs
    // the client a new connection.
    http.set_keep_alive_max_count(1000000);
    // Answers go out in two writes (head, body): without this, Nagle and delayed ACKs hold kept-alive
    // connections for tens of milliseconds.
    http.set_tcp_nodelay(true);
    api.Install(http);
    // The library listens with a backlog of 5: a burst of new connections (64 clients at once)
    // would lose SYNs and wait a second each. The listening socket is taken as it is made and
    // given a real backlog once bound.
    int listening = -1;
    http.set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    if (port == 0) {
        port = http.bind_to_any_port(host);
        if (port < 0) port = -1;
    } else if (!http.bind_to_port(host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "kestovar-server: cannot listen on %s\n", options.listen.c_str());
        return 1;
    }
    if (listening >= 0) listen(listening, SOMAXCONN);
    std::fprintf(stderr, "kestovar-server: listening on %s port %d, %d verification workers\n", host.c_str(), port,
                 options.workers);
    verifier.Start();
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        std::fprintf(stderr, "kestovar-server: stopping\n");
        http.stop();
    });
    http.listen_after_bind();
    // The listener stopped (a signal, or the socket failed): the workers finish the run in hand.
    verifier.Stop();
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return 0;
}
