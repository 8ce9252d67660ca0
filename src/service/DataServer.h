#pragma once
// The data service over TCP: one DataSession per connection, draw pushes to
// every logged-in connection, and the bounds a hostile peer meets (see
// DataConfig): a cap on connections in all and per address, a deadline for
// the login, for each frame and for silence, and a cap on the bytes of
// incomplete frames held for all connections together.
//
// The server serves on a thread of its own (one event loop for every
// connection, Boost.Asio on epoll), so that long history replies never hold
// up the web API. A connection costs little while it is idle: its socket,
// its session and nothing else; bytes are read into one buffer of the
// server's, and a connection keeps bytes of its own only for what the kernel
// would not take at once.

#include "service/DataSession.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cf::service {

class DataServer {
public:
    // The store is used on the server's thread only, once it listens.
    DataServer(Store& store, DataConfig config);
    ~DataServer();  // stops
    DataServer(const DataServer&) = delete;
    DataServer& operator=(const DataServer&) = delete;

    // Opens the port (0 picks a free one) on an IP address and starts
    // serving; false with errorString() set when it cannot.
    bool listen(const std::string& address, std::uint16_t port);
    std::uint16_t port() const;
    std::string errorString() const;
    void stop();  // closes every connection and ends the thread

    // From any thread: pushes the draw to every logged-in connection.
    void pushDraw(const std::string& issue, const std::string& number);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace cf::service
