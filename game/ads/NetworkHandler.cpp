#include "game/ads/NetworkHandler.hpp"

#include "engine/core/log.hpp"
#include "engine/net/http.hpp"
#include "game/ads/GameStartScript.hpp"
#include "game/ads/UtilsWexSdk.hpp"

namespace WexAdSdk {

NetworkHandler::NetworkHandler(WEXNetworkHandlerDelegate* delegate) : networkDelegate(delegate) {}

void NetworkHandler::set_Package(const std::string&) {
    url = GameStartScript::xmlURL;
    if (!UtilsWexSdk::isInternetConnected()) {
        engine::debug_log("Internet Not Available...");
        return;
    }
    SendRequest();
}

void NetworkHandler::SendRequest() {
    // Only http and https are fetched: the client fails any other scheme at once, which then
    // takes the error path like an unreachable host.
    std::shared_ptr<engine::HttpRequest> www = engine::Http::instance().get(url);
    UtilsWexSdk::Log("URL is: " + url);
    networkDelegate->start_routine(WaitForRequest(std::move(www)));
}

engine::Routine NetworkHandler::WaitForRequest(std::shared_ptr<engine::HttpRequest> www) {
    // A later start-up component replaces GameStartScript::networkobj; this handler must live
    // until its one completion call is made.
    const std::shared_ptr<NetworkHandler> self = shared_from_this();
    // A named awaiter: a lambda built inside the co_await expression has its captures
    // destroyed twice by this compiler.
    engine::detail::WaitAwaiter finished = engine::wait_until([www] { return www->done(); });
    co_await finished;
    WEXNetworkHandlerDelegate& receiver = *networkDelegate;
    networkDelegate = nullptr;
    const bool error = www->failed() || www->status() >= 400;
    if (!error && www->body().find("site-info") == std::string::npos) {
        UtilsWexSdk::Log("WWW Ok!: " + www->body());
        receiver.NetworkCallSuccess(www->body());
    } else if (!error) {
        UtilsWexSdk::Log("URL is: " + url);
        receiver.NetworkCallFailure("No Ad File Found");
    } else {
        const std::string text =
            www->error().empty() ? "HTTP " + std::to_string(www->status()) : www->error();
        UtilsWexSdk::Log("WWW Error: " + text);
        receiver.NetworkCallFailure(text);
    }
}

engine::Routine NetworkHandler::UntilDone(std::function<bool()> op) {
    engine::detail::WaitAwaiter finished = engine::wait_until(std::move(op));
    co_await finished;
}

}  // namespace WexAdSdk
