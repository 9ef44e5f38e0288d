#include "engine/core/errors.hpp"

#include <cstdio>
#include <cstdlib>

namespace engine {

void contract_failed(const char* expr, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, expr);
    std::abort();
}

}  // namespace engine
