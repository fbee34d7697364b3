#include "tools/collect/FleetDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(Conninfo, APasswordOnTheCommandLineIsRefusedWithoutRepeatingIt)
{
    const struct {
        const char* conninfo;
        bool taken;
    } cases[] = {
        {"postgresql://tvk@127.0.0.1:5432/fleet", true},
        {"host=127.0.0.1 port=5432 user=tvk dbname=fleet", true},
        {"postgresql://tvk:hunter2@127.0.0.1/fleet", false},
        {"host=127.0.0.1 user=tvk password=hunter2", false},
        {"postgresql://tvk@127.0.0.1/fleet?password=hunter2", false},
        {"host='unclosed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conninfo);
        std::string error;
        EXPECT_EQ(collect::ConninfoHasNoPassword(c.conninfo, error), c.taken) << error;
        EXPECT_EQ(error.empty(), c.taken);
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
}

}  // namespace
