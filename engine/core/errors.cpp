/*
 * Sends each broken contract through one replaceable, process-wide handler, which prints and
 * aborts unless another is installed.
 */
#include "engine/core/errors.hpp"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

void abort_with_message(const char* expr, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, expr);
    std::abort();
}

ContractHandler g_handler = abort_with_message;

}  // namespace

ContractHandler set_contract_handler(ContractHandler handler) {
    const ContractHandler previous = g_handler;
    g_handler = handler ? handler : abort_with_message;
    // The default is reported as nullptr, so handing the result back to this function restores it.
    return previous == abort_with_message ? nullptr : previous;
}

void contract_failed(const char* expr, const char* file, int line) {
    g_handler(expr, file, line);
    // A returning handler lands here; the throw keeps the [[noreturn]] promise of the declaration.
    throw ContractBroken(std::string(file) + ":" + std::to_string(line) +
                         ": contract broken: " + expr);
}

}  // namespace engine
