// The JSON of every topic is what the README documents, member for member
// and type for type, and what the collector takes.
#include "formats/JsonValue.h"
#include "host/mqtt/FleetMessages.h"
#include "tools/collect/FleetRow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using formats::JsonValue;
using Members = std::map<std::string, std::string>;  // name: documented type

// The members of the table after the line that holds `marker`.
Members DocumentedMembers(const std::string& marker)
{
    std::ifstream in(TVK_README);
    std::string line;
    bool found = false, inTable = false;
    Members members;
    while (std::getline(in, line)) {
        if (!found) {
            found = line.find(marker) != std::string::npos;
            continue;
        }
        if (line.rfind("| `", 0) == 0) {
            inTable = true;
            std::istringstream cells(line.substr(1));
            std::string names, type;
            std::getline(cells, names, '|');
            std::getline(cells, type, '|');
            type.erase(0, type.find_first_not_of(' '));
            type.erase(type.find_last_not_of(' ') + 1);
            for (std::size_t at = names.find('`'); at != std::string::npos; at = names.find('`', at)) {
                auto end = names.find('`', at + 1);
                members[names.substr(at + 1, end - at - 1)] = type;
                at = end + 1;
            }
        } else if (inTable && line.rfind("|", 0) != 0) {
            break;
        }
    }
    EXPECT_TRUE(found) << "the README has no \"" << marker << "\"";
    return members;
}

bool HasType(const JsonValue& v, const std::string& type)
{
    using T = JsonValue::Type;
    if (type == "integer")
        return v.type() == T::Number && v.AsNumber() == double(static_cast<long long>(v.AsNumber()));
    if (type == "number")
        return v.type() == T::Number || v.type() == T::Null;
    if (type == "string")
        return v.type() == T::String;
    if (type == "boolean")
        return v.type() == T::Bool;
    if (type == "array")
        return v.type() == T::Array;
    return false;
}

IntervalRecord Record()
{
    IntervalRecord r{};
    r.levelA = {90, 70, 68, 66, 65, 64, 88};
    r.levelC = {95, 72, 70, 69, 68, 67, 93};
    r.levelZ = {97, 74, 72, 71, 70, 69, 95};
    r.dose = 1.5f;
    for (int k = 0; k < kBandCount; ++k)
        r.bandEqs[k] = r.bandEq[k] = r.bandFast[k] = r.bandSlow[k] = 50.0f + float(k);
    r.maxima = {69.5f, 66.5f, 60.0f, 93.0f, 95.0f};
    return r;
}

TEST(MessageSchema, EveryTopicHoldsTheDocumentedMembersOfTheDocumentedTypesAndTheCollectorTakesIt)
{
    mqtt::Stamp stamp{"north-1", 42, 3, 17, 1767225600000};
    mqtt::PeriodFigures period;
    period.Add(Record());
    const Members common = DocumentedMembers("Every message is a JSON object with these members first");
    ASSERT_EQ(common.size(), 5u);
    const struct {
        const char* kind;
        std::string json;
    } topics[] = {
        {"interval", period.Json(stamp)},
        {"event", mqtt::EventJson(stamp, "overload", "")},
        {"calibration", mqtt::CalibrationJson(stamp, 0, 42.8)},
        {"state", mqtt::StateJson(stamp, "online", true, true)},
    };
    for (const auto& t : topics) {
        SCOPED_TRACE(t.kind);
        Members want = DocumentedMembers("#### `PREFIX/METER/" + std::string(t.kind) + "`");
        ASSERT_FALSE(want.empty());
        want.insert(common.begin(), common.end());
        std::string error;
        auto json = JsonValue::ParseObject(t.json, error);
        ASSERT_TRUE(json) << error;
        for (const auto& [name, value] : json->Members()) {
            ASSERT_TRUE(want.count(name)) << name << " is not documented";
            EXPECT_TRUE(HasType(value, want[name])) << name << " is no " << want[name];
        }
        EXPECT_EQ(json->Members().size(), want.size()) << t.json;
        auto row = collect::DecodeFleetMessage("site", "site/north-1/" + std::string(t.kind), t.json, error);
        EXPECT_TRUE(row) << error;
    }
    // The last will: only what the broker can say for a lost meter.
    std::string error;
    std::string willText = mqtt::OfflineWillJson("north-1", 3, 17);
    auto will = JsonValue::ParseObject(willText, error);
    ASSERT_TRUE(will) << error;
    EXPECT_TRUE(will->OnlyMembers({"meter", "test", "interval", "status"}, error)) << error;
    EXPECT_EQ(will->Members().size(), 4u);
    auto row = collect::DecodeFleetMessage("site", "site/north-1/state", willText, error);
    ASSERT_TRUE(row) << error;
    EXPECT_EQ(row->kind, collect::FleetRow::Kind::Will);
}

TEST(MessageSchema, TheCollectorRefusesWhatNoMeterSendsWithItsReason)
{
    mqtt::Stamp stamp{"m1", 1, 1, 1, 1767225600000};
    mqtt::PeriodFigures period;
    period.Add(Record());
    const std::string good = period.Json(stamp);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        const char* name;
        std::string topic, payload;
        const char* reason;
    } cases[] = {
        {"not json", "site/m1/interval", "{not json", "is no JSON object"},
        {"another meter", "site/m2/interval", good, "names meter \"m1\" on the topic of m2"},
        {"unknown kind", "site/m1/levels", good, "names no kind"},
        {"deeper topic", "site/m1/interval/x", good, "is no PREFIX/METER/KIND topic"},
        {"other prefix", "city/m1/interval", good, "is outside the prefix"},
        {"a stranger member", "site/m1/interval", replaced("{", "{\"sql\":\"drop\","), "sql"},
        {"a fraction of a test", "site/m1/interval", replaced("\"test\":1", "\"test\":1.5"), "\"test\" must be"},
        {"a level as text", "site/m1/interval", replaced("\"LAF\":68", "\"LAF\":\"68\""), "\"LAF\" is"},
        {"eight bands", "site/m1/interval", replaced("\"bandEqs\":[50,", "\"bandEqs\":["), "must hold 9 bands"},
    };
    std::string error;
    ASSERT_TRUE(collect::DecodeFleetMessage("site", "site/m1/interval", good, error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        auto row = collect::DecodeFleetMessage("site", c.topic, c.payload, error);
        EXPECT_FALSE(row);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
