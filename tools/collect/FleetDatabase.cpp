/*
 * Keeps one PostgreSQL session and writes decoded rows through it. Opening connects, brings the
 * schema up to date and prepares the named inserts, in that order, since an insert can only be
 * prepared against tables that exist. A row picks its statement by kind and hands over its
 * parameters by position, so the SQL here and the order in which DecodeFleetMessage pushes values
 * must change together. Prepared statements belong to the session, which is why a reconnect in
 * Write prepares them afresh.
 */
#include "tools/collect/FleetDatabase.h"

#include <libpq-fe.h>

namespace collect {

namespace {

// Each step brings the schema from the version before to its own.
const char* const kSchemaSteps[] = {
    // 1: the meters' intervals, events, calibrations and states.
    R"sql(
CREATE TABLE intervals (
  meter text NOT NULL, test integer NOT NULL, interval integer NOT NULL,
  time timestamptz NOT NULL, seq bigint NOT NULL, intervals integer NOT NULL,
  under boolean NOT NULL, over boolean NOT NULL,
  laf real, las real, lai real, laeq real, laeqs real, lceq real, lceqs real, lzeq real, lzeqs real,
  lcpeak real, lzpeak real, lafmax real, lasmax real, lafmin real,
  lavg real, dose real, projected_dose real, exposure real,
  band_fast real[], band_slow real[], band_eq real[], band_eqs real[],
  received timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (meter, test, interval));
CREATE TABLE events (
  meter text NOT NULL, seq bigint NOT NULL, test integer NOT NULL, interval integer NOT NULL,
  time timestamptz NOT NULL, kind text NOT NULL, detail text NOT NULL,
  received timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (meter, seq));
CREATE TABLE calibrations (
  meter text NOT NULL, seq bigint NOT NULL, test integer NOT NULL, interval integer NOT NULL,
  time timestamptz NOT NULL, input integer NOT NULL, constant double precision,
  received timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (meter, seq));
CREATE TABLE states (
  meter text NOT NULL, seq bigint NOT NULL, test integer NOT NULL, interval integer NOT NULL,
  time timestamptz NOT NULL, status text NOT NULL, running boolean NOT NULL, jacket boolean NOT NULL,
  received timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (meter, seq));
CREATE TABLE meters (
  meter text PRIMARY KEY, status text NOT NULL, seq bigint, test integer NOT NULL,
  interval integer NOT NULL, seen timestamptz NOT NULL DEFAULT now());
)sql",
};
// Step v sits at index v - 1, so a new schema version needs both a new entry at the end and a
// higher kSchemaVersion.
static_assert(std::size(kSchemaSteps) == FleetDatabase::kSchemaVersion);

// $1 to $5 are the same in the first four inserts: meter, seq, test, interval, time. The time
// comes in milliseconds and to_timestamp takes seconds, so 1500 becomes 1.5 s after the epoch; the
// cast keeps the fraction. Here $9 to $26 follow kLevels and $27 to $30 follow kBands.
const char* const kInsertInterval =
    "INSERT INTO intervals (meter, seq, test, interval, time, intervals, under, over,"
    " laf, las, lai, laeq, laeqs, lceq, lceqs, lzeq, lzeqs, lcpeak, lzpeak, lafmax, lasmax, lafmin,"
    " lavg, dose, projected_dose, exposure, band_fast, band_slow, band_eq, band_eqs)"
    " VALUES ($1, $2, $3, $4, to_timestamp($5::double precision / 1000), $6, $7, $8,"
    " $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22,"
    " $23, $24, $25, $26, $27, $28, $29, $30)"
    " ON CONFLICT DO NOTHING";
const char* const kInsertEvent =
    "INSERT INTO events (meter, seq, test, interval, time, kind, detail)"
    " VALUES ($1, $2, $3, $4, to_timestamp($5::double precision / 1000), $6, $7) ON CONFLICT DO NOTHING";
const char* const kInsertCalibration =
    "INSERT INTO calibrations (meter, seq, test, interval, time, input, constant)"
    " VALUES ($1, $2, $3, $4, to_timestamp($5::double precision / 1000), $6, $7) ON CONFLICT DO NOTHING";
// One statement fills two tables: the history in states, and the meter's latest state in meters.
// The last WHERE keeps a late message from turning the latest state back: with seq 12 stored, a
// state with seq 11 still enters the history but leaves meters alone. An equal seq does update, so
// the same state sent again after a will replaces the will's status, as the will leaves a stored
// seq unchanged.
const char* const kInsertState =
    "WITH s AS (INSERT INTO states (meter, seq, test, interval, time, status, running, jacket)"
    " VALUES ($1, $2, $3, $4, to_timestamp($5::double precision / 1000), $6, $7, $8) ON CONFLICT DO NOTHING)"
    " INSERT INTO meters (meter, status, seq, test, interval) VALUES ($1, $6, $2, $3, $4)"
    " ON CONFLICT (meter) DO UPDATE SET status = EXCLUDED.status, seq = EXCLUDED.seq, test = EXCLUDED.test,"
    " interval = EXCLUDED.interval, seen = now()"
    " WHERE meters.seq IS NULL OR meters.seq <= EXCLUDED.seq";
// The last will: the broker's word that the meter is gone.
const char* const kInsertWill = "INSERT INTO meters (meter, status, seq, test, interval) VALUES ($1, $4, NULL, $2, $3)"
                                " ON CONFLICT (meter) DO UPDATE SET status = EXCLUDED.status, seen = now()";

struct Statement {
    FleetRow::Kind kind;
    const char* name;
    const char* sql;
};
// Every FleetRow::Kind needs an entry here, because Insert finds the statement's name by searching
// this table.
const Statement kStatements[] = {
    {FleetRow::Kind::Interval, "interval", kInsertInterval},
    {FleetRow::Kind::Event, "event", kInsertEvent},
    {FleetRow::Kind::Calibration, "calibration", kInsertCalibration},
    {FleetRow::Kind::State, "state", kInsertState},
    {FleetRow::Kind::Will, "will", kInsertWill},
};

// Gives libpq's message as one line: the trailing newline is cut and inner ones become spaces.
std::string Message(pg_conn* conn)
{
    std::string m = PQerrorMessage(conn);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    for (char& c : m) {
        if (c == '\n')
            c = ' ';
    }
    return m;
}

}  // namespace

bool ConninfoHasNoPassword(const std::string& conninfo, std::string& error)
{
    char* why = nullptr;
    // The parse fills in only what the string itself gives, no defaults from the environment, so a
    // password in PGPASSWORD does not count as one in conninfo. The options and the message are
    // libpq's memory and are released with its own functions.
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &why);
    if (!options) {
        error = why ? std::string(why) : std::string("cannot be read");
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        PQfreemem(why);
        return false;
    }
    bool clean = true;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string(o->keyword) == "password" && o->val && *o->val)
            clean = false;
    }
    PQconninfoFree(options);
    if (!clean)
        error = "holds a password: give it in PGPASSWORD or ~/.pgpass";
    return clean;
}

// Any failure destroys db on return, which closes the connection; a transaction that Upgrade left
// open is rolled back by the server with it.
std::unique_ptr<FleetDatabase> FleetDatabase::Open(const std::string& conninfo, std::string& error)
{
    std::unique_ptr<FleetDatabase> db(new FleetDatabase(conninfo));
    if (!db->Connect(error) || !db->Upgrade(error) || !db->Prepare(error))
        return nullptr;
    return db;
}

FleetDatabase::~FleetDatabase()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool FleetDatabase::Connect(std::string& error)
{
    // The old connection is closed before a new one is made. A failed one is still kept in m_conn,
    // because Message reads the reason from it and Healthy sees its status.
    if (m_conn)
        PQfinish(m_conn);
    m_conn = PQconnectdb(m_conninfo.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        error = "cannot connect to the database: " + Message(m_conn);
        return false;
    }
    return true;
}

bool FleetDatabase::Healthy() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

bool FleetDatabase::Exec(const char* sql, std::string& error)
{
    PGresult* r = PQexec(m_conn, sql);
    // Both results count as success because the lock in Upgrade is a SELECT and returns a row,
    // while the other commands return none.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        error = Message(m_conn);
    PQclear(r);
    return ok;
}

// The check, the steps and the new version number share one transaction, so a failed step leaves
// the schema as it was. The advisory lock is tied to that transaction and ends with it, and the
// version is read only after the lock is held, so a collector that waited sees what the one before
// it did.
bool FleetDatabase::Upgrade(std::string& error)
{
    // One collector at a time upgrades; the others wait and find it done.
    if (!Exec("BEGIN", error) || !Exec("SELECT pg_advisory_xact_lock(7007)", error) ||
        !Exec("CREATE TABLE IF NOT EXISTS tvk7_schema (version integer NOT NULL)", error)) {
        error = "cannot read the schema version: " + error;
        return false;
    }
    PGresult* r = PQexec(m_conn, "SELECT coalesce(max(version), 0) FROM tvk7_schema");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        error = "cannot read the schema version: " + Message(m_conn);
        PQclear(r);
        return false;
    }
    // An empty version table counts as version 0, so a new database runs every step from the
    // first.
    int version = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    if (version > kSchemaVersion) {
        error = "the database holds schema version " + std::to_string(version) + ", newer than this collector's " +
            std::to_string(kSchemaVersion);
        Exec("ROLLBACK", error);
        return false;
    }
    for (int v = version + 1; v <= kSchemaVersion; ++v) {
        if (!Exec(kSchemaSteps[v - 1], error)) {
            error = "cannot bring the schema to version " + std::to_string(v) + ": " + error;
            return false;
        }
    }
    if (version < kSchemaVersion) {
        // Clearing the table first leaves a single row with the current version.
        std::string set =
            "DELETE FROM tvk7_schema; INSERT INTO tvk7_schema VALUES (" + std::to_string(kSchemaVersion) + ")";
        if (!Exec(set.c_str(), error))
            return false;
    }
    return Exec("COMMIT", error);
}

bool FleetDatabase::Prepare(std::string& error)
{
    for (const Statement& s : kStatements) {
        // No parameter types are given, so the server takes them from the columns and casts; that
        // lets every value travel as text, such as true for a boolean.
        PGresult* r = PQprepare(m_conn, s.name, s.sql, 0, nullptr);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            error = std::string("cannot prepare the ") + s.name + " insert: " + Message(m_conn);
            return false;
        }
    }
    return true;
}

bool FleetDatabase::Insert(const FleetRow& row, std::string& error)
{
    const char* name = nullptr;
    for (const Statement& s : kStatements) {
        if (s.kind == row.kind)
            name = s.name;
    }
    // The pointers borrow the strings in row.params, which outlive the call. A null pointer is how
    // libpq is told of an SQL NULL, and text values need no lengths.
    std::vector<const char*> values;
    values.reserve(row.params.size());
    for (const auto& p : row.params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult* r = PQexecPrepared(m_conn, name, int(values.size()), values.data(), nullptr, nullptr, 0);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        error = Message(m_conn);
    PQclear(r);
    return ok;
}

// Tries the whole batch in one transaction first and goes row by row only when that fails while
// the connection still holds. A false return can follow rows that were already stored; the caller
// may send them all again, since the inserts skip rows whose key is there.
bool FleetDatabase::Write(const std::vector<FleetRow>& rows, const Refuse& refuse, std::string& error)
{
    if (rows.empty())
        return true;
    if (!Healthy() && !(Connect(error) && Prepare(error)))
        return false;
    std::string why;
    bool whole = Exec("BEGIN", why);
    for (std::size_t i = 0; whole && i < rows.size(); ++i)
        whole = Insert(rows[i], why);
    if (whole && Exec("COMMIT", why))
        return true;
    // A refused row leaves the transaction aborted, and PostgreSQL would turn down every later
    // insert until it is rolled back.
    Exec("ROLLBACK", why);
    if (!Healthy()) {
        error = "lost the database: " + Message(m_conn);
        return false;
    }
    // One of them is refused: each alone, so that only that one is lost.
    for (const FleetRow& row : rows) {
        // Outside a transaction each insert commits by itself. A failure on a live connection is
        // the row's own fault, such as a number too large for an integer column; on a dead one it
        // says nothing about the row, so refuse is not called.
        if (!Insert(row, why)) {
            if (!Healthy()) {
                error = "lost the database: " + Message(m_conn);
                return false;
            }
            refuse(row, why);
        }
    }
    return true;
}

}  // namespace collect
