// Reading YAML into Data. yaml-cpp's parser hands us its events one by one and we build the tree
// ourselves, rather than through its node graph: an alias there is a second edge to the same
// node, so a node that holds an alias of itself is a cycle, and ten aliases of ten aliases are
// a graph a few hundred bytes long that expands to gigabytes. Here every alias is a copy of an
// anchor that is already complete, and the copies have a budget.
#include "engine/core/data.hpp"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <map>
#include <optional>
#include <sstream>

#include "engine/core/errors.hpp"
#include "engine/core/file_read.hpp"

namespace engine {
namespace {

// Far deeper than any scene nests, and shallow enough that everything that walks a tree by
// recursion (building objects, copying, reading fields) stays well inside the stack.
constexpr int kMaxDepth = 200;
// What anchors and aliases together may add to a document: every anchor keeps a copy of its
// node, and every alias adds another.
constexpr long kMaxCopiedNodes = 100000;

long count_nodes(const Data& d) {
    long n = 1;
    for (const Data& item : d.items) n += count_nodes(item);
    for (const auto& [key, value] : d.entries) n += count_nodes(value);
    return n;
}

class TreeBuilder final : public YAML::EventHandler {
  public:
    explicit TreeBuilder(const std::string& file) : file_(file) {}

    /// The document's root (a null node at line 1 for an empty document).
    Data take_root() {
        if (!root_) {
            Data d;
            d.file = file_;
            d.line = 1;
            return d;
        }
        return std::move(*root_);
    }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        finish(leaf(mark, Data::Kind::Null, ""), anchor);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        finish(leaf(mark, Data::Kind::Scalar, value), anchor);
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            // The parser knows the name, so the anchor is one still being read: this node.
            fail(mark, "alias '*" + name_of(anchor) + "' refers to a node that contains it");
        }
        spend(it->second.nodes, mark.line + 1);
        Data copy = it->second.node;
        copy.line = mark.line + 1;
        finish(std::move(copy), 0);
    }
    void OnAnchor(const YAML::Mark&, const std::string& name) override { pending_name_ = name; }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, Data::Kind::List, anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, Data::Kind::Map, anchor);
    }
    void OnMapEnd() override {
        if (stack_.back().key) fail_at(stack_.back().key_line, "a map key without a value");
        close();
    }

  private:
    struct Open {
        Data node;
        YAML::anchor_t anchor = 0;
        std::optional<std::string> key;  // a map's key waiting for its value
        int key_line = 0;
    };
    struct Anchored {
        Data node;
        long nodes = 0;
    };

    [[noreturn]] void fail_at(int line, const std::string& what) const {
        throw ContentError(file_, line, what);
    }
    [[noreturn]] void fail(const YAML::Mark& mark, const std::string& what) const {
        fail_at(mark.line + 1, what);
    }

    Data leaf(const YAML::Mark& mark, Data::Kind kind, const std::string& value) {
        note_anchor_name();
        Data d;
        d.kind = kind;
        d.scalar = value;
        d.file = file_;
        d.line = mark.line + 1;
        return d;
    }

    void open(const YAML::Mark& mark, Data::Kind kind, YAML::anchor_t anchor) {
        note_anchor_name();
        if (static_cast<int>(stack_.size()) >= kMaxDepth)
            fail(mark, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Open o;
        o.node.kind = kind;
        o.node.file = file_;
        o.node.line = mark.line + 1;
        o.anchor = anchor;
        stack_.push_back(std::move(o));
    }

    void close() {
        Open o = std::move(stack_.back());
        stack_.pop_back();
        finish(std::move(o.node), o.anchor);
    }

    // The name the parser announced just before the node it belongs to.
    void note_anchor_name() {
        if (!pending_name_) return;
        names_.push_back(std::move(*pending_name_));
        pending_name_.reset();
    }
    // yaml-cpp numbers anchors 1, 2, ... in the order it meets them.
    std::string name_of(YAML::anchor_t anchor) const {
        return anchor >= 1 && anchor <= names_.size() ? names_[anchor - 1] : "?";
    }

    void spend(long nodes, int line) {
        copied_ += nodes;
        if (copied_ > kMaxCopiedNodes)
            fail_at(line, "anchors and aliases expand the file past " +
                              std::to_string(kMaxCopiedNodes) + " copied nodes");
    }

    // A complete node: kept for its anchor, then placed in what is open (or made the root).
    void finish(Data d, YAML::anchor_t anchor) {
        if (anchor != 0) {
            const long nodes = count_nodes(d);
            spend(nodes, d.line);
            anchors_[anchor] = Anchored{d, nodes};
        }
        if (stack_.empty()) {
            root_ = std::move(d);
            return;
        }
        Open& parent = stack_.back();
        if (parent.node.is_list()) {
            parent.node.items.push_back(std::move(d));
            return;
        }
        if (!parent.key) {
            if (!d.is_scalar()) fail_at(d.line, "map keys must be plain");
            for (const auto& [key, value] : parent.node.entries)
                if (key == d.scalar)
                    fail_at(d.line, "duplicate key '" + d.scalar + "' (first at line " +
                                        std::to_string(value.line) + ")");
            parent.key = std::move(d.scalar);
            parent.key_line = d.line;
            return;
        }
        parent.node.entries.emplace_back(std::move(*parent.key), std::move(d));
        parent.key.reset();
    }

    const std::string& file_;
    std::vector<Open> stack_;
    std::optional<Data> root_;
    std::map<YAML::anchor_t, Anchored> anchors_;
    std::vector<std::string> names_;
    std::optional<std::string> pending_name_;
    long copied_ = 0;
};

}  // namespace

const Data* Data::find(std::string_view key) const {
    for (auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

void Data::fail(const std::string& what) const {
    throw ContentError(file, line, what);
}

Data Data::parse_text(std::string_view text, const std::string& label) {
    std::istringstream in{std::string(text)};
    TreeBuilder builder(label);
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(builder);
    } catch (const YAML::DeepRecursion& e) {
        throw ContentError(label, e.mark.line + 1,
                           "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const YAML::Exception& e) {
        throw ContentError(label, e.mark.line + 1, e.msg);
    }
    return builder.take_root();
}

Data Data::parse_file(const std::string& path, const std::string& label) {
    const std::string name = label.empty() ? path : label;
    FileRead file = read_regular_file(path);
    if (!file.ok) throw ContentError(name, 0, "cannot read file: " + file.error);
    return parse_text(file.bytes, name);
}

}  // namespace engine
