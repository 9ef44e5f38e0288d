#pragma once
// Interned names. Each distinct text gets one small number for the life of the process (a
// symbol table), so that operations and messages called by name are matched by number, and a
// queued call holds a number rather than a copy of its text. Interning happens on the main
// thread, as everything that calls by name does.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Name {
  public:
    /// The empty name.
    Name() = default;
    /// The name of text, interned on first use (a literal converts: invoke("OnFail", 1.5f)).
    Name(std::string_view text);
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}

    /// The name of text if it was ever interned, else the empty name (nothing is added: for
    /// texts from outside, a console line say, that need not stay for the process).
    static Name find(std::string_view text);

    /// The number of the name (0 for the empty name), stable for the life of the process.
    std::uint32_t id() const { return id_; }
    /// The name's text (lives as long as the process).
    const std::string& text() const;
    bool empty() const { return id_ == 0; }

    bool operator==(const Name&) const = default;
    auto operator<=>(const Name&) const = default;

  private:
    std::uint32_t id_ = 0;
};

}  // namespace engine
