/*
 * Turns a request body into exactly three dosimeter rules, or into nothing and a reason in
 * `error`; the first bad entry ends the parse, so no partial choice gets out.
 */
#include "host/web/DosimeterRequest.h"

#include "formats/JsonValue.h"

namespace web {

std::optional<std::vector<DosimeterRule>> DosimeterRequest::Parse(std::string_view body, std::string& error)
{
    std::optional<formats::JsonValue> doc = formats::JsonValue::ParseObject(body, error);
    if (!doc || !doc->OnlyMembers({"dosimeters"}, error))
        return std::nullopt;
    const formats::JsonValue* list = doc->Find("dosimeters");
    // The null test must come first, since a missing member gives no list to ask for its type or
    // size.
    if (!list || list->type() != formats::JsonValue::Type::Array || list->Items().size() != kChosen) {
        error = "\"dosimeters\" must be an array of three dosimeters (for dosimeters 2, 3 and 4)";
        return std::nullopt;
    }
    std::vector<DosimeterRule> rules;
    for (const formats::JsonValue& item : list->Items()) {
        // Rules parsed so far plus 2: with one rule already in, the entry at hand is dosimeter 3.
        const std::string number = std::to_string(rules.size() + 2);
        if (item.type() != formats::JsonValue::Type::String) {
            error = "dosimeter " + number + " must be a string such as \"niosh\" or \"custom:criterion=85\"";
            return std::nullopt;
        }
        std::string why;
        std::optional<DosimeterRule> rule = DosimeterRule::Parse(item.AsString(), why);
        if (!rule) {
            error = "dosimeter " + number + ": " + why;
            return std::nullopt;
        }
        rules.push_back(*rule);
    }
    return rules;
}

}  // namespace web
