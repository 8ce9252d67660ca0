#pragma once
// The web API over HTTP GET, the download of the offered archives and the
// two information pages. It serves on a thread of its own (one event loop
// for every connection), apart from the data service.
//
// A hostile peer meets these bounds (HttpLimits): the request line and the
// header fields together, and the body, have a size limit (431 and 413,
// checked as the bytes come, nothing beyond is kept); a request must arrive
// whole within a deadline, which also ends an idle kept-alive connection; a
// response must be taken within another; connections are capped in all and
// per address (beyond it a new connection is refused at once); logins and
// registrations are limited per address (beyond it the endpoint's own reply
// saying to try again later). HTTP/1.0 connections close after the response.

#include "service/WebApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cf::service {

struct Download {
    std::string path;  // "/download/update.zip"
    std::string bytes;
};

struct HttpLimits {
    std::size_t maxHeaderBytes = 8192;  // request line and header fields
    std::size_t maxBodyBytes = 4096;
    std::int64_t requestTimeoutMs = 10 * 1000;  // a request arrives whole, or the next one begins
    std::int64_t writeTimeoutMs = 60 * 1000;    // the peer takes a whole response
    std::size_t maxConnections = 25000;         // at once, all addresses together
    std::size_t maxConnectionsPerAddress = 32;
    // Per address: so many attempts at once, then one more every 60/N s.
    std::int64_t loginsPerMinute = 20;
    std::int64_t registrationsPerMinute = 5;
};

// The pages the client opens in the browser.
inline constexpr const char* kUpdatePagePath = "/html/article/201810/11/39.html";
inline constexpr const char* kSupportPagePath = "/support";

class HttpFront {
public:
    // api is used only on the front's own thread once it has started.
    HttpFront(WebApi& api, std::string paramKey, std::vector<Download> downloads, HttpLimits limits = {});
    ~HttpFront();  // stops
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Opens the port (0 picks a free one) on an IP address; the port opened,
    // or 0 with error set.
    std::uint16_t listen(const std::string& address, std::uint16_t port, std::string& error);
    // The host used in download links when a request names no usable host.
    void setFallbackHost(const std::string& hostPort);

    void start();  // serves on the front's own thread
    void stop();   // closes every connection and ends the thread

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace cf::service
