// The HTTP client on libcurl's multi interface. Every transfer advances inside Http::poll() on
// the caller's thread; libcurl's own resolver threads never see a request object.
#include "engine/net/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

// A long because curl_easy_setopt() is variadic and reads this option as a long.
constexpr long max_redirects = 5;

// The only schemes the game fetches from; anything else (file, ftp, ...) would let a remote
// document or redirect read or reach places it has no business with.
bool allowed_scheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

std::string lowercase(std::string text) {
    // The unsigned char parameter matters: tolower() is undefined for negative values, which plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Empty when url may be fetched, else the reason it may not.
std::string check_url(const std::string& url) {
    // c_str() would end at the NUL, so libcurl would see a shorter address than the one stored in
    // the request.
    if (url.find('\0') != std::string::npos) return "invalid URL: embedded NUL";
    CURLU* parsed = curl_url();
    if (!parsed) return "out of memory";
    std::string problem;
    // The flag lets libcurl parse schemes it doesn't support itself, so they reach the check below
    // and the error can name them.
    CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) {
        problem = std::string("invalid URL: ") + curl_url_strerror(rc);
    } else {
        char* scheme = nullptr;
        rc = curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        std::string name = (rc == CURLUE_OK && scheme) ? lowercase(scheme) : std::string();
        // name already holds a copy, and curl_free() accepts null when no scheme was returned.
        curl_free(scheme);
        if (!allowed_scheme(name))
            problem = "unsupported scheme: " + (name.empty() ? std::string("(none)") : name);
    }
    curl_url_cleanup(parsed);
    return problem;
}

std::string over_limit_text(std::size_t limit) {
    return "response body over " + std::to_string(limit) + " bytes";
}

}  // namespace

void HttpRequest::finish(long status, std::string error) {
    status_ = status;
    // Has to be read before error is moved from on the next line. An empty error is what marks
    // success, so status alone doesn't decide it: a 404 arrives here with its status and a text.
    failed_ = !error.empty();
    error_ = std::move(error);
    done_ = true;
}

struct Http::Impl {
    // libcurl holds raw pointers to this object and its error_buffer from configure() on, so it
    // must not move or die before its easy handle is cleaned up. That is why the map stores it
    // through a unique_ptr.
    struct Transfer {
        CURL* easy = nullptr;
        std::shared_ptr<HttpRequest> request;
        std::size_t limit = 0;
        bool over_limit = false;
        char error_buffer[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::size_t max_body = default_max_body_bytes;
    HttpTimeouts timeouts;

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string& body = transfer->request->body_;
        // Written as a subtraction so that it cannot overflow; body never grows past limit, so it
        // cannot go below zero either. With a limit of 100 and 90 bytes held, a chunk of 10 fits
        // and one of 11 aborts.
        if (bytes > transfer->limit - body.size()) {
            transfer->over_limit = true;
            return 0;  // any short count makes libcurl abort the transfer right here
        }
        body.append(data, bytes);
        return bytes;
    }

    // Empty on success, else why the transfer failed.
    static std::string outcome(const Transfer& transfer, CURLcode result, long status) {
        // Checked first because an abort from on_body comes back as a plain write error, which
        // would hide the real reason.
        if (transfer.over_limit || result == CURLE_FILESIZE_EXCEEDED)
            return over_limit_text(transfer.limit);
        if (result != CURLE_OK)
            return transfer.error_buffer[0] ? std::string(transfer.error_buffer)
                                            : std::string(curl_easy_strerror(result));
        // libcurl counts an error page as a completed transfer, so the status has to be tested
        // here. The page's body stays readable in the request.
        if (status >= 400) return "HTTP " + std::to_string(status);
        return {};
    }

    void release(CURL* easy) {
        // The handle must leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }

    // Takes the transfer out of the map first, so active_count() has already dropped when the
    // request reads as done. The local unique_ptr keeps the buffers alive until the handle is
    // released.
    void complete(CURL* easy, CURLcode result) {
        auto found = transfers.find(easy);
        if (found == transfers.end()) return;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        transfers.erase(found);
        long status = 0;
        // Must come before release(), which destroys the handle the status is read from.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error = outcome(*transfer, result, status);
        release(easy);
        transfer->request->finish(status, std::move(error));
    }

    // Empty when every option took, else libcurl's reason.
    static std::string configure(Transfer& transfer, const std::string& url,
                                 const HttpTimeouts& timeouts) {
        CURL* easy = transfer.easy;
        CURLcode rc = CURLE_OK;
        // After the first failure the remaining options are skipped, so rc keeps the error that
        // caused it.
        auto set = [&](CURLoption option, auto value) {
            if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
        };
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
        set(CURLOPT_ERRORBUFFER, transfer.error_buffer);
        set(CURLOPT_WRITEFUNCTION, &on_body);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, max_redirects);
#if LIBCURL_VERSION_NUM >= 0x075500
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        set(CURLOPT_CONNECTTIMEOUT, timeouts.connect_seconds);
        set(CURLOPT_TIMEOUT, timeouts.total_seconds);
        set(CURLOPT_LOW_SPEED_LIMIT, timeouts.low_speed_bytes);
        set(CURLOPT_LOW_SPEED_TIME, timeouts.low_speed_seconds);
        // Lets libcurl refuse an announced oversized body before reading any of it; bodies
        // without a length are caught by on_body.
        constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
        // A limit beyond curl_off_t would turn negative in the cast, so the option is left out and
        // on_body alone enforces the limit.
        if (transfer.limit <= largest)
            set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
        if (rc != CURLE_OK) return curl_easy_strerror(rc);
        return {};
    }
};

Http& Http::instance() {
    static Http http;
    return http;
}

Http::Http() : impl_(std::make_unique<Impl>()) {
    // Runs once: instance() is the only constructor caller and its static is initialised once.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // May be null on failure; get() tests for that and fails the request.
    impl_->multi = curl_multi_init();
}

Http::~Http() {
    // Order matters: the easy handles go first, then the multi handle they belonged to, then
    // libcurl's global state.
    cancel_all();
    curl_multi_cleanup(impl_->multi);
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> Http::get(std::string url) {
    // make_shared cannot reach the private constructor; Http can, as a friend.
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    if (std::string problem = check_url(request->url()); !problem.empty()) {
        request->finish(0, std::move(problem));
        return request;
    }
    CURL* easy = curl_easy_init();
    if (!easy || !impl_->multi) {
        if (easy) curl_easy_cleanup(easy);
        request->finish(0, "could not start the transfer");
        return request;
    }
    auto transfer = std::make_unique<Impl::Transfer>();
    transfer->easy = easy;
    transfer->request = request;
    transfer->limit = impl_->max_body;
    // The body limit and timeouts are fixed here, so later changes through the setters leave this
    // transfer alone.
    std::string problem = Impl::configure(*transfer, request->url(), impl_->timeouts);
    if (problem.empty()) {
        CURLMcode rc = curl_multi_add_handle(impl_->multi, easy);
        if (rc != CURLM_OK) problem = curl_multi_strerror(rc);
    }
    if (!problem.empty()) {
        // The handle never joined the multi handle on this path, so it is cleaned up directly and
        // not through release().
        curl_easy_cleanup(easy);
        request->finish(0, std::move(problem));
        return request;
    }
    // Stored only once libcurl has accepted the handle, so each entry in the map is a transfer
    // poll() can finish. Moving the unique_ptr leaves the Transfer at the address libcurl knows.
    impl_->transfers.emplace(easy, std::move(transfer));
    return request;
}

void Http::poll() {
    if (impl_->transfers.empty()) return;
    int running = 0;
    // Runs on_body for whatever has arrived; ended transfers are only queued as messages, which
    // the loop below drains.
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied out first: the message dies with its handle.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        impl_->complete(easy, result);
    }
}

std::size_t Http::active_count() const {
    return impl_->transfers.size();
}

void Http::cancel_all() {
    auto transfers = std::move(impl_->transfers);
    // A moved-from map has no guaranteed content, so it is emptied explicitly. active_count() is
    // then 0 while the requests are being finished.
    impl_->transfers.clear();
    for (auto& [easy, transfer] : transfers) {
        impl_->release(easy);
        transfer->request->finish(0, "cancelled");
    }
}

void Http::set_max_body_bytes(std::size_t bytes) {
    impl_->max_body = bytes;
}

std::size_t Http::max_body_bytes() const {
    return impl_->max_body;
}

void Http::set_timeouts(const HttpTimeouts& timeouts) {
    impl_->timeouts = timeouts;
}

const HttpTimeouts& Http::timeouts() const {
    return impl_->timeouts;
}

bool wait_until_done(const std::shared_ptr<HttpRequest>& request, double seconds) {
    if (!request) return false;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    Http& http = Http::instance();
    while (!request->done()) {
        http.poll();
        // The deadline is tested after polling, so even a wait of 0 seconds advances the transfers
        // once.
        if (request->done() || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request->done();
}

}  // namespace engine
