#pragma once
// Private to engine/platform: the queue that delivers the platforms' notifications on the frame
// after the call, from the runtime's after-update hook.
#include <functional>
#include <string>
#include <string_view>

namespace engine::platform_detail {

/// Runs fn at the after-update hook of the first frame other than the current one. A failure
/// inside fn is logged and does not stop the frame.
void post_next_frame(std::function<void()> fn);
/// Drops every pending call (tests).
void clear_next_frame();

/// text with control characters written as \xNN, so a log or event stays one line.
std::string printable(std::string_view text);

}  // namespace engine::platform_detail
