#pragma once
// The two kinds of error the engine knows: a missing reference inside a callback (caught by the
// dispatcher around that callback), and a bad content file (reported as file:line).
#include <stdexcept>
#include <string>

namespace engine {

/// Thrown when a reference to an object or component is missing (unset, destroyed, or an index
/// out of range). The engine catches it around each callback, logs it once and moves on.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A bad scene, template or settings file: "file:line: what is wrong".
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
    explicit ContentError(const std::string& what) : std::runtime_error(what) {}
};

/// Programmer's broken contract: calls the assert handler (tests replace it to fail the test).
[[noreturn]] void contract_failed(const char* expr, const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(cond) \
    ((cond) ? (void)0 : ::engine::contract_failed(#cond, __FILE__, __LINE__))
