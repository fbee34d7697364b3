#include "host/mqtt/MqttUrl.h"
#include "tools/collect/BrokerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(MqttUrl, ReadsEachPartAndTheDefaultPorts)
{
    const struct {
        const char* text;
        bool tls;
        const char* user;
        const char* host;
        int port;
        const char* prefix;
    } cases[] = {
        {"mqtt://broker/site", false, "", "broker", 1883, "site"},
        {"mqtt://meter@10.0.0.1:1884/city/north/", false, "meter", "10.0.0.1", 1884, "city/north"},
        {"mqtts://broker.example/site", true, "", "broker.example", 8883, "site"},
        {"mqtt://[::1]:1999/site", false, "", "::1", 1999, "site"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto url = mqtt::MqttUrl::Parse(c.text, error);
        ASSERT_TRUE(url) << error;
        EXPECT_EQ(url->tls, c.tls);
        EXPECT_EQ(url->user, c.user);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->prefix, c.prefix);
        // The collector reads the same addresses alike (but IPv6).
        if (url->host.find(':') == std::string::npos) {
            auto b = collect::BrokerAddress::Parse(c.text, error);
            ASSERT_TRUE(b) << error;
            EXPECT_EQ(b->host, c.host);
            EXPECT_EQ(b->port, c.port);
            EXPECT_EQ(b->prefix, c.prefix);
        }
    }
}

TEST(MqttUrl, RefusesAPasswordAndWhatIsNoBrokerAddress)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"mqtt://meter:secret@broker/site", "holds a password"},
        {"http://broker/site", "must start with mqtt://"},
        {"mqtt://broker", "names no topic prefix"},
        {"mqtt://broker:0/site", "no valid port"},
        {"mqtt://broker:99999/site", "no valid port"},
        {"mqtt://broker/site/#", "the topic prefix must be levels"},
        {"mqtt://:1883/site", "names no host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(mqtt::MqttUrl::Parse(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "the password is never repeated";
    }
    std::string error;
    EXPECT_FALSE(collect::BrokerAddress::Parse("mqtt://meter:secret@broker/site", error));
}

}  // namespace
