#pragma once
// The start-up reader of the shipped (decrypted) configuration copy, for the start-up component.
// It fills AdIDs' plain fields and the remote address; it writes nothing to the store.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/ads/QuorvaneAds.hpp"

namespace WexAdSdk {

/// Parses text with default settings; a document type declaration is refused. Throws
/// ConfigDocumentError (attribute() empty) when the text is not well formed or has a doctype.
std::shared_ptr<const XmlTree> parse_startup_xml(std::string_view text);

/// Reads every "IDs" entry of tree into AdIDs, and "xmlURL" into xmlURL, in document order.
/// Throws ConfigDocumentError at the first absent required attribute, earlier fields kept.
void read_startup_ids(const XmlTree& tree, std::string& xmlURL);

/// parse_startup_xml, then read_startup_ids; returns the parsed tree.
std::shared_ptr<const XmlTree> parse_startup_document(std::string_view text, std::string& xmlURL);

/// "LoadingWaitTimeOnGameStart" as seconds: the whole text must be a decimal number (no
/// locale, no surrounding blanks); nullopt otherwise.
std::optional<double> parse_loading_wait_time(std::string_view text);

}  // namespace WexAdSdk
