// Http against a real server on 127.0.0.1: answers, HTTP errors, slow answers, body limits,
// refused schemes and redirects.
#include "engine/net/http.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Http;
using engine::HttpRequest;

// Tests the engine's HTTP client against servers that run in threads of the test process. One
// LocalServer gives the whole suite its regular answers, while a RawServer is made for each answer
// that never comes or never ends. A test starts a request on the shared Http instance, then polls
// it or waits in wait_until_done, and reads status, error and body from the request. Because the
// instance and its limits outlive a test, TearDown cancels what still runs and puts the defaults
// back.
constexpr std::size_t mib = 1024 * 1024;
// An upper bound, not a pause. It lies below the client's default total limit of 30 s, so a
// hanging transfer fails the wait before it could end as a time-out.
constexpr double wait_seconds = 20.0;

// The constructor returns only when the server loop is running, and the destructor ends that loop
// and joins its thread, so a test can use the address for the whole life of the object.
class LocalServer {
  public:
    LocalServer() {
        server_.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello ridgeline", "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status page", "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Long enough for another request to finish first and for many short polls to pass in
            // the meantime.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("late answer", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One mebibyte over the client's default body limit of 8 MiB.
            res.set_content(std::string(9 * mib, 'x'), "application/octet-stream");
        });
        // No length announced and no end: only a client that stops reading ever finishes.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'y');
                    // Returning false ends the answer. That happens when the client has gone or
                    // when the destructor has set the flag, without which this handler could keep
                    // the server from stopping.
                    if (stopping_.load() || !sink.write(chunk.data(), chunk.size())) return false;
                    return true;
                });
        });
        server_.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // /hops/N answers with N redirects before the document.
        server_.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // For /hops/3 the client is sent to /hops/2, then /hops/1, then /doc: three redirects
            // in all.
            int left = std::stoi(req.matches[1]);
            res.set_redirect(left > 1 ? "/hops/" + std::to_string(left - 1) : "/doc");
        });
        // Kept-alive connections would hold the server's stop() until their idle time-out.
        server_.set_keep_alive_max_count(1);
        // Bound before the thread starts, so the port number is known and fixed before anyone asks
        // for it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the loop runs, so do not hand the server out before that.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LocalServer() {
        // The flag comes before stop() so that a running endless answer can finish. The join must
        // come last, as destroying a thread that is still joinable ends the process.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = -1;
};

// A port nobody listens on: bound once to learn a free number, then closed.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, and getsockname then tells which it was.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A bare TCP server whose every connection gets the test's own behaviour (after the request
// has been read), for answers no HTTP library would give.
class RawServer {
  public:
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stopping)>;
    // Accepts a single connection, so each request in a test needs a RawServer of its own.
    explicit RawServer(Behaviour b) : behaviour_(std::move(b)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listen_fd_, 4);
        // The socket is already listening, so a client that connects before accept runs waits in
        // the queue and is not refused.
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            // Taken when the destructor shuts the socket down before a client has come.
            if (fd < 0) return;
            char buf[4096];
            (void)::recv(fd, buf, sizeof buf, 0);  // the request
            // The behaviour runs on the server's thread and has to return soon after stopping is
            // set, or the destructor's join would wait for ever.
            behaviour_(fd, stopping_);
            ::close(fd);
        });
    }
    ~RawServer() {
        // The flag ends a running behaviour and the shutdown wakes a waiting accept, so the join
        // can return. The socket is closed only after that, while no thread uses its number any
        // more.
        stopping_ = true;
        ::shutdown(listen_fd_, SHUT_RDWR);
        thread_.join();
        ::close(listen_fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cfg.xml"; }

  private:
    Behaviour behaviour_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Sends text a piece at a time, a pause between pieces, until stopping (or the client leaves).
void trickle(int fd, const std::atomic<bool>& stopping, const std::string& piece,
             std::chrono::milliseconds pause, const std::string& first = "") {
    // Without MSG_NOSIGNAL a send to a client that has left would raise SIGPIPE and end the test
    // process. With it the send returns an error and the function leaves.
    if (!first.empty() && ::send(fd, first.data(), first.size(), MSG_NOSIGNAL) < 0) return;
    // The flag is looked at once per piece, so stopping can take up to one pause longer.
    while (!stopping) {
        if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return;
        std::this_thread::sleep_for(pause);
    }
}

class HttpTest : public ::testing::Test {
  protected:
    // Built when the suite starts and shared by its tests, so no test may leave it in a changed
    // state.
    static void SetUpTestSuite() { server_ = new LocalServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override {
        // Some tests can end with a transfer still running, above all after a failed check, and it
        // would be counted in the next test's active_count().
        http().cancel_all();
        http().set_max_body_bytes(Http::default_max_body_bytes);
        http().set_timeouts(engine::HttpTimeouts{});
    }

    static Http& http() { return Http::instance(); }
    static std::string url(const std::string& path) { return server_->url(path); }

    static std::shared_ptr<HttpRequest> fetch(const std::string& address) {
        auto request = http().get(address);
        // An EXPECT, because ASSERT macros work only in functions that return void. The request is
        // therefore returned even if it is not done, and the caller's checks still run.
        EXPECT_TRUE(engine::wait_until_done(request, wait_seconds)) << address;
        return request;
    }

    static LocalServer* server_;
};

LocalServer* HttpTest::server_ = nullptr;

TEST_F(HttpTest, DocumentArrivesWithStatusAndBody) {
    // The scheme may be in capitals, and five redirects are the most that are followed.
    for (const std::string& address :
         {url("/doc"), "HTTP://127.0.0.1:" + std::to_string(server_->port()) + "/doc",
          url("/hops/1"), url("/hops/5")}) {
        auto request = fetch(address);
        EXPECT_FALSE(request->failed()) << address << ": " << request->error();
        EXPECT_EQ(request->error(), "") << address;
        EXPECT_EQ(request->status(), 200) << address;
        EXPECT_EQ(request->body(), "hello ridgeline") << address;
    }
    // Finished requests are no longer counted, even though the answers above were read through the
    // caller's pointer.
    EXPECT_EQ(http().active_count(), 0u);
}

TEST_F(HttpTest, HttpErrorStatusFailsWithItsNumber) {
    for (int status : {400, 404, 500, 503}) {
        auto request = fetch(url("/status/" + std::to_string(status)));
        EXPECT_TRUE(request->failed()) << status;
        // The error is made of the number alone, although the server also sends a text with it.
        EXPECT_EQ(request->error(), "HTTP " + std::to_string(status));
        EXPECT_EQ(request->status(), status);
    }
}

TEST_F(HttpTest, StatusBelow400IsNotAFailure) {
    auto request = fetch(url("/status/204"));
    EXPECT_FALSE(request->failed()) << request->error();
    EXPECT_EQ(request->status(), 204);
}

TEST_F(HttpTest, PollNeverWaitsForASlowAnswer) {
    auto slow = http().get(url("/slow"));
    auto quick = http().get(url("/doc"));
    // Both count as active straight after get(), before the first poll.
    EXPECT_EQ(http().active_count(), 2u);

    int polls = 0;
    // The cap on polls turns an answer that never comes into a failed check instead of an endless
    // loop.
    while (!quick->done() && polls < 100000) {
        http().poll();
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(quick->done());
    EXPECT_EQ(quick->body(), "hello ridgeline");
    EXPECT_FALSE(slow->done()) << "the quick answer had to wait for the slow one";

    // Counted only from the moment the quick answer was in, so these polls all fall within the
    // slow transfer.
    int polls_before_slow = 0;
    while (!slow->done() && polls_before_slow < 100000) {
        http().poll();
        ++polls_before_slow;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(slow->done());
    EXPECT_FALSE(slow->failed()) << slow->error();
    EXPECT_EQ(slow->body(), "late answer");
    // A poll that blocked until the answer would have finished it in one or two calls.
    EXPECT_GT(polls_before_slow, 10);
}

TEST_F(HttpTest, WaitUntilDoneGivesUpAfterItsTime) {
    auto slow = http().get(url("/slow"));
    // The wait of 10 ms ends long before the 300 ms answer. Giving up must leave the transfer
    // running, since the next wait expects it to finish normally.
    EXPECT_FALSE(engine::wait_until_done(slow, 0.01));
    EXPECT_FALSE(slow->done());
    EXPECT_TRUE(engine::wait_until_done(slow, wait_seconds));
    EXPECT_EQ(slow->body(), "late answer");
}

// Servers that would keep a transfer running for ever: each ends as a failure by one of the
// time limits (shortened here from their defaults of 30 s in all, 64 bytes/s over 10 s).
TEST_F(HttpTest, SilentTricklingAndEndlessAnswersTimeOut) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        RawServer::Behaviour behaviour;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a server that never answers",
         [](int, const std::atomic<bool>& stopping) {
             while (!stopping) std::this_thread::sleep_for(10ms);
         },
         "too slow"},
        {"a header a byte at a time",
         [](int fd, const std::atomic<bool>& stopping) {
             // One byte every 150 ms is about 7 bytes per second, well under the limit of 64.
             trickle(fd, stopping, "X", 150ms, "HTTP/1.1 200 OK\r\nX-Slow: ");
         },
         "too slow"},
        {"a header that never ends, at speed",
         [](int fd, const std::atomic<bool>& stopping) {
             // Some 200 bytes every 10 ms is far above 64 bytes per second, yet the transfer must
             // still end as too slow.
             trickle(fd, stopping, "X-Pad: " + std::string(200, 'a') + "\r\n", 10ms,
                     "HTTP/1.1 200 OK\r\n");
         },
         "too slow"},  // header bytes do not count as an answer arriving
        {"a body that never ends, at speed",
         [](int fd, const std::atomic<bool>& stopping) {
             // About 25 kB per second of body passes the speed limit, so only the total of 2 s can
             // end it. With no Content-Length the client cannot tell where the body stops.
             trickle(fd, stopping, std::string(256, 'b'), 10ms,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n");
         },
         "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The speed limit runs out after 1 s and the total after 2 s, so the reason in the error
        // tells which of the two ended the transfer.
        http().set_timeouts({.total_seconds = 2, .low_speed_bytes = 64, .low_speed_seconds = 1});
        // A new server for each case. It is destroyed at the end of the round, when its flag
        // releases a behaviour that is still waiting.
        RawServer server(c.behaviour);
        const auto started = std::chrono::steady_clock::now();
        auto request = http().get(server.url());
        ASSERT_TRUE(engine::wait_until_done(request, 8.0)) << "still running";
        EXPECT_TRUE(request->failed());
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
        // Well under the 8 s given to the wait, so the end has to come from the client's own
        // limits.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    // The shortened limits were set on the instance and leave the type's defaults as they are.
    EXPECT_EQ(engine::HttpTimeouts{}.total_seconds, 30);
}

TEST_F(HttpTest, UnreachableHostsFailWithAReason) {
    // The first address fails when connecting and the second when the name is looked up, because
    // names under .invalid are reserved and never resolve.
    for (const std::string& address : {"http://127.0.0.1:" + std::to_string(closed_port()) + "/doc",
                                       std::string("http://ridgeline-host.invalid/doc")}) {
        auto request = fetch(address);
        EXPECT_TRUE(request->failed()) << address;
        EXPECT_NE(request->error(), "") << address;
        // Status 0 stands for no HTTP answer at all, as opposed to an error status from a server.
        EXPECT_EQ(request->status(), 0) << address;
        EXPECT_EQ(request->body(), "") << address;
    }
}

TEST_F(HttpTest, BodyOverTheDefaultLimitFails) {
    ASSERT_EQ(http().max_body_bytes(), 8 * mib);
    auto request = fetch(url("/big"));
    EXPECT_TRUE(request->failed());
    // 8 x 1024 x 1024 = 8388608, so the text gives the limit and not the size of the body.
    EXPECT_EQ(request->error(), "response body over 8388608 bytes");
    // What was received before the failure may be kept, but never more than the limit.
    EXPECT_LE(request->body().size(), 8 * mib);
}

TEST_F(HttpTest, BodyWithoutLengthIsCutOffAtTheLimit) {
    // This is 102400 bytes. The server writes chunks of 65536, so the second one, at 131072 in
    // all, goes past it.
    http().set_max_body_bytes(100 * 1024);
    auto request = fetch(url("/endless"));
    ASSERT_TRUE(request->done()) << "the endless body was read on and on";
    EXPECT_TRUE(request->failed());
    EXPECT_EQ(request->error(), "response body over 102400 bytes");
    EXPECT_LE(request->body().size(), 100u * 1024u);
}

TEST_F(HttpTest, BodyWithinTheLimitIsAccepted) {
    // "hello ridgeline" is exactly 15 bytes; the largest limit means none at all.
    for (std::size_t limit : {std::size_t{15}, std::numeric_limits<std::size_t>::max()}) {
        // A body of exactly the limit passes, so only more than the limit may fail. With the
        // largest value, a check that added to the limit would wrap round to a small number and
        // refuse everything.
        http().set_max_body_bytes(limit);
        auto request = fetch(url("/doc"));
        EXPECT_FALSE(request->failed()) << limit << ": " << request->error();
        EXPECT_EQ(request->body(), "hello ridgeline") << limit;
    }
}

TEST_F(HttpTest, OtherSchemesAreRefusedBeforeAnyTransfer) {
    struct Case {
        std::string url;
        std::string error;
    };
    const Case cases[] = {
        {"file:///etc/passwd", "unsupported scheme: file"},
        {"FILE:///etc/passwd", "unsupported scheme: file"},
        {"ftp://127.0.0.1/doc", "unsupported scheme: ftp"},
        {"gopher://127.0.0.1/doc", "unsupported scheme: gopher"},
        {"dict://127.0.0.1/doc", "unsupported scheme: dict"},
    };
    for (const Case& c : cases) {
        auto request = http().get(c.url);
        // Checked without a poll: the refusal is complete when get() returns, and the request
        // never becomes active.
        EXPECT_TRUE(request->done()) << c.url;
        EXPECT_TRUE(request->failed()) << c.url;
        // The scheme is reported in small letters even when the address has it in capitals.
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->body(), "") << c.url;
        EXPECT_EQ(http().active_count(), 0u) << c.url;
    }
}

TEST_F(HttpTest, MalformedAddressesAreRefused) {
    // An address without a scheme is refused and not completed to http.
    for (const char* address : {"", "no scheme at all", "127.0.0.1/doc"}) {
        auto request = http().get(address);
        EXPECT_TRUE(request->done()) << address;
        EXPECT_TRUE(request->failed()) << address;
        EXPECT_NE(request->error(), "") << address;
        EXPECT_EQ(http().active_count(), 0u) << address;
    }
}

TEST_F(HttpTest, RedirectsOnlyToHttpAndAtMostFive) {
    auto to_file = fetch(url("/redirect-file"));
    EXPECT_TRUE(to_file->failed());
    EXPECT_NE(to_file->error(), "");
    // On Unix systems the password file has an entry starting with this text, so its absence shows
    // that the redirect was not followed to the file.
    EXPECT_EQ(to_file->body().find("root:"), std::string::npos) << "a local file was read";

    // One redirect more than the five that succeed in the document test.
    auto too_many = fetch(url("/hops/6"));
    EXPECT_TRUE(too_many->failed());
    EXPECT_NE(too_many->error(), "");
    EXPECT_NE(too_many->body(), "hello ridgeline");
}

TEST_F(HttpTest, CancelAllEndsRunningTransfers) {
    auto slow = http().get(url("/slow"));
    http().poll();
    ASSERT_EQ(http().active_count(), 1u);
    http().cancel_all();
    EXPECT_EQ(http().active_count(), 0u);
    // Cancelling completes the request at once, with no further poll, so a caller that waits for
    // done() is not left hanging.
    EXPECT_TRUE(slow->done());
    EXPECT_TRUE(slow->failed());
    EXPECT_EQ(slow->error(), "cancelled");
    http().poll();  // nothing left to finish: the cancelled request stays as it is
    EXPECT_EQ(slow->error(), "cancelled");
}

TEST_F(HttpTest, RequestDroppedByItsCallerStillRunsToTheEnd) {
    // The returned pointer is dropped here, so the client has to keep the request alive itself
    // until the transfer ends.
    http().get(url("/doc"));
    ASSERT_EQ(http().active_count(), 1u);
    // The number of rounds is limited so that a transfer that never ends fails the check below.
    for (int i = 0; i < 20000 && http().active_count() > 0; ++i) {
        http().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http().active_count(), 0u);
}

}  // namespace
