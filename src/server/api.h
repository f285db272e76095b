#pragma once
// The HTTP interface (see the README's "Online ranking"): routes, checks, answers.
#include <memory>
#include <string>

#include "server/metrics.h"
#include "server/options.h"

namespace httplib {
class Server;
}

namespace server {

class Api {
public:
    Api(const Options& options, Metrics& metrics);
    ~Api();
    // Registers every route on `http`.
    void Install(httplib::Server& http);
    // A run was verified: the boards this process keeps must be read again.
    void BoardsChanged();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A fresh token: 256 bits from the system's generator as 64 hex digits. Throws when the system
// has none to give.
std::string NewToken();

}  // namespace server
