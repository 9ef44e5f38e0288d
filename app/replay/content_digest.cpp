#include "app/replay/content_digest.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace app {

std::optional<std::string> content_digest(const std::string& content_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(content_dir, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), content_dir, ec).generic_string());
    if (ec) return std::nullopt;
    std::sort(files.begin(), files.end());

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::vector<char> buf(1 << 16);
    for (const std::string& name : files) {
        // The name and its end mark, then the bytes and their count: no two folders hash alike
        // by moving bytes between a name and a file.
        EVP_DigestUpdate(ctx.get(), name.c_str(), name.size() + 1);
        std::ifstream in(fs::path(content_dir) / name, std::ios::binary);
        if (!in) return std::nullopt;
        unsigned long long size = 0;
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
            EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount()));
            size += static_cast<unsigned long long>(in.gcount());
        }
        const std::string count = std::to_string(size);
        EVP_DigestUpdate(ctx.get(), count.c_str(), count.size() + 1);
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += kHex[md[i] >> 4];
        hex += kHex[md[i] & 15];
    }
    return hex;
}

}  // namespace app
