#include "engine/core/data.hpp"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>

#include "engine/core/errors.hpp"

namespace engine {
namespace {

Data convert(const YAML::Node& n, const std::string& file) {
    Data d;
    d.file = file;
    d.line = n.Mark().line + 1;
    switch (n.Type()) {
        case YAML::NodeType::Scalar:
            d.kind = Data::Kind::Scalar;
            d.scalar = n.Scalar();
            break;
        case YAML::NodeType::Sequence:
            d.kind = Data::Kind::List;
            for (const auto& item : n) d.items.push_back(convert(item, file));
            break;
        case YAML::NodeType::Map:
            d.kind = Data::Kind::Map;
            for (const auto& kv : n) {
                if (!kv.first.IsScalar())
                    throw ContentError(file, kv.first.Mark().line + 1, "map keys must be plain");
                d.entries.emplace_back(kv.first.Scalar(), convert(kv.second, file));
            }
            break;
        default:
            d.kind = Data::Kind::Null;
            break;
    }
    return d;
}

}  // namespace

const Data* Data::find(std::string_view key) const {
    for (auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

void Data::fail(const std::string& what) const { throw ContentError(file, line, what); }

Data Data::parse_text(std::string_view text, const std::string& label) {
    try {
        return convert(YAML::Load(std::string(text)), label);
    } catch (const YAML::Exception& e) {
        throw ContentError(label, e.mark.line + 1, e.msg);
    }
}

Data Data::parse_file(const std::string& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    const std::string name = label.empty() ? path : label;
    if (!in) throw ContentError(name, 0, "cannot read file");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_text(ss.str(), name);
}

}  // namespace engine
