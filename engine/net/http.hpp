#pragma once
// HTTP GET for the game: transfers run inside Http::poll(), which the frame loop calls once per
// frame on the main thread, so a completion is only ever seen between frames and no thread of
// ours touches game state.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/reachability.hpp"

namespace engine {

/// One GET. Owned jointly by the caller and Http until it is done; read it on the main thread.
class HttpRequest {
  public:
    /// The address asked for, as given to Http::get.
    const std::string& url() const { return url_; }
    /// True once the transfer has ended, successfully or not; never goes back to false.
    bool done() const { return done_; }
    /// True when the request ended without a usable answer (valid once done()).
    bool failed() const { return failed_; }
    /// Why the request failed ("HTTP 404", "unsupported scheme: file", curl's text...); empty
    /// when it did not fail.
    const std::string& error() const { return error_; }
    /// The last HTTP status received (0 when no answer came at all).
    long status() const { return status_; }
    /// The response body's bytes as received (partial when the transfer failed midway).
    const std::string& body() const { return body_; }

  private:
    friend class Http;
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}
    void finish(long status, std::string error);

    std::string url_;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    long status_ = 0;
    std::string body_;
};

/// How long a transfer may take, in seconds of real time. A silent server, one that trickles
/// its answer a byte at a time, or a header that never ends would otherwise keep a request
/// running for ever.
struct HttpTimeouts {
    long connect_seconds = 15;    // to connect
    long total_seconds = 30;      // for the whole transfer, redirects included
    long low_speed_bytes = 64;    // a transfer slower than this many bytes a second...
    long low_speed_seconds = 10;  // ...for this long is given up
};

/// The process-wide HTTP client (libcurl's multi interface). Main thread only.
class Http {
  public:
    static constexpr std::size_t default_max_body_bytes = 8u * 1024u * 1024u;

    /// The single instance; libcurl's global set-up happens on the first call.
    static Http& instance();

    /// Starts a GET of url without waiting; progress happens in poll(). A URL whose scheme is
    /// not http or https fails at once (done() already true on return), before any transfer.
    /// Redirects are followed up to 5 times, to http and https only. A transfer that passes
    /// one of timeouts() fails with curl's "timed out" reason.
    std::shared_ptr<HttpRequest> get(std::string url);

    /// Advances every running transfer as far as it can go without blocking and finishes the
    /// ones that ended. Called once per frame by the frame loop.
    void poll();

    /// Number of transfers started and not yet finished.
    std::size_t active_count() const;

    /// Ends every running transfer as failed with "cancelled" (shutdown, tests).
    void cancel_all();

    /// Largest body accepted, in bytes, for transfers started from now on (default 8 MiB); a
    /// larger body aborts its transfer as soon as it passes the limit.
    void set_max_body_bytes(std::size_t bytes);
    /// The current body limit in bytes.
    std::size_t max_body_bytes() const;
    /// Time limits for transfers started from now on (defaults: HttpTimeouts{}).
    void set_timeouts(const HttpTimeouts& timeouts);
    const HttpTimeouts& timeouts() const;

    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

  private:
    struct Impl;
    Http();
    ~Http();
    std::unique_ptr<Impl> impl_;
};

/// Polls Http until request is done or `seconds` of real time have passed, sleeping briefly
/// between polls; returns request->done(). For tests and tools only: the game never blocks on
/// a request, it checks done() once per frame.
bool wait_until_done(const std::shared_ptr<HttpRequest>& request, double seconds);

}  // namespace engine
