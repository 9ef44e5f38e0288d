/*
 * Parses the start-up configuration XML, copies its identifiers into shared settings through the
 * config_document helpers, and converts the waiting time from text to a number. Parsing comes
 * first, and the returned tree stays available to the caller.
 */
#include "game/ads/startup_reader.hpp"

#include <charconv>

#include "game/ads/config_document.hpp"

namespace WexAdSdk {

std::shared_ptr<const XmlTree> parse_startup_xml(std::string_view text) {
    auto tree = std::make_shared<XmlTree>();
    // pugixml would skip a doctype silently; asking for it as a node lets us refuse it, as a
    // reader with default settings does.
    config_document::check_parse(
        tree->doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype));
    for (const pugi::xml_node node : tree->doc.children()) {
        if (node.type() == pugi::node_doctype) {
            throw ConfigDocumentError(
                "configuration document has a document type declaration, which is not allowed", "");
        }
    }
    return tree;
}

void read_startup_ids(const XmlTree& tree, std::string& xmlURL) {
    const pugi::xml_node root = tree.doc.document_element();
    // With several entries the last one's address stays in xmlURL; with none, xmlURL is unchanged.
    for (const pugi::xml_node entry : root.children("IDs")) {
        xmlURL = config_document::required(entry, "xmlURL");
        config_document::read_game_id_and_switches(entry, /*write_store=*/false);
        config_document::read_units(entry);
    }
}

std::shared_ptr<const XmlTree> parse_startup_document(std::string_view text, std::string& xmlURL) {
    auto tree = parse_startup_xml(text);
    // Reached only after a successful parse, so malformed text leaves xmlURL as it was.
    read_startup_ids(*tree, xmlURL);
    return tree;
}

std::optional<double> parse_loading_wait_time(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first unusable character, so "2.5s" is refused by the ptr test. A
    // negative number passes.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace WexAdSdk
