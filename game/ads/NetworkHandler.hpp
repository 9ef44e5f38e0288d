#pragma once
// The fetch of the remote configuration document: one GET, one completion call on its delegate.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "game/ads/WEXNetworkHandlerDelegate.hpp"

namespace engine {
class HttpRequest;
}

namespace WexAdSdk {

class NetworkHandler : public std::enable_shared_from_this<NetworkHandler> {
  public:
    /// url = "", networkDelegate = the argument.
    explicit NetworkHandler(WEXNetworkHandlerDelegate* delegate);

    std::string url;
    engine::Ref<WEXNetworkHandlerDelegate> networkDelegate;

    /// The write-only property "Package": starts the fetch of GameStartScript::xmlURL (the
    /// value itself is not used). Offline it logs "Internet Not Available..." and stops.
    void set_Package(const std::string& value);
    /// Starts the GET of url and runs WaitForRequest as a routine of the delegate.
    void SendRequest();
    /// Waits for the request, then makes the delegate's single completion call.
    engine::Routine WaitForRequest(std::shared_ptr<engine::HttpRequest> www);
    /// Waits until op() reports done (kept for the layer's API; unused by the game).
    engine::Routine UntilDone(std::function<bool()> op);
};

}  // namespace WexAdSdk
