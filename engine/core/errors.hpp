#pragma once
// The kinds of error the engine knows: a missing reference inside a callback (caught by the
// dispatcher around that callback), a bad content file (reported as file:line), and a broken
// contract of the engine's API (a programmer's mistake, through a handler tests replace).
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

/// What a broken contract does. The default writes "file:line: contract broken: expr" to the
/// standard error and aborts; tests install one that fails the running test.
using ContractHandler = void (*)(const char* expr, const char* file, int line);

/// Installs handler (nullptr: the default) and returns the one it replaces.
ContractHandler set_contract_handler(ContractHandler handler);

/// Thrown after a handler that returns: the call that broke its contract goes no further.
class ContractBroken : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

/// Programmer's broken contract: calls the contract handler, then throws ContractBroken if the
/// handler returned.
[[noreturn]] void contract_failed(const char* expr, const char* file, int line);

}  // namespace engine

/// Checks a contract of the engine's API (never a file, store or network answer: those are
/// results the caller handles).
#define ENGINE_ASSERT(cond) \
    ((cond) ? (void)0 : ::engine::contract_failed(#cond, __FILE__, __LINE__))
