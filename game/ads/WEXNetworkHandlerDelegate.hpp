#pragma once
// Receiver of a NetworkHandler's single completion call; the fetch's waiting sequence runs as a
// routine of this component.
#include <string>

#include "engine/core/component.hpp"

namespace WexAdSdk {

class WEXNetworkHandlerDelegate : public engine::Component {
  public:
    /// The fetch failed (transport error, HTTP status of 400 or more, placeholder page).
    virtual void NetworkCallFailure(std::string errorMsg) = 0;
    /// The fetch returned data (possibly empty).
    virtual void NetworkCallSuccess(std::string data) = 0;
};

}  // namespace WexAdSdk
