#pragma once

#include "tools/collect/FleetRow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;

namespace collect {

// The fleet's tables in PostgreSQL (libpq). Open creates the schema, or
// brings an older one up to date, in one transaction. Write stores a batch
// in one transaction through prepared statements; a repeat (same meter,
// test and interval, or same meter and sequence number) is left out.
class FleetDatabase {
public:
    using Refuse = std::function<void(const FleetRow& row, const std::string& why)>;

    // The schema version this program keeps.
    static constexpr int kSchemaVersion = 1;

    static std::unique_ptr<FleetDatabase> Open(const std::string& conninfo, std::string& error);
    ~FleetDatabase();
    FleetDatabase(const FleetDatabase&) = delete;
    FleetDatabase& operator=(const FleetDatabase&) = delete;

    // Stores the rows. A row the database refuses is told to refuse and left
    // out, the others stored. False when the database cannot be reached; the
    // caller keeps the rows and tries again.
    bool Write(const std::vector<FleetRow>& rows, const Refuse& refuse, std::string& error);

private:
    explicit FleetDatabase(std::string conninfo) : m_conninfo(std::move(conninfo)) {}
    bool Connect(std::string& error);
    bool Upgrade(std::string& error);
    bool Prepare(std::string& error);
    bool Exec(const char* sql, std::string& error);
    // One row; false with the reason when the database refused it.
    bool Insert(const FleetRow& row, std::string& error);
    bool Healthy() const;

    std::string m_conninfo;
    pg_conn* m_conn = nullptr;
};

// False, with the reason, when conninfo does not parse or holds a password:
// that comes from PGPASSWORD or ~/.pgpass, never from a command line.
bool ConninfoHasNoPassword(const std::string& conninfo, std::string& error);

}  // namespace collect
