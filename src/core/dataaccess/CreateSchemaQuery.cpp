#include "core/dataaccess/CreateSchemaQuery.h"

#include <utility>
#include <vector>

#include "core/YVException.h"

namespace yv::core::dataaccess {

namespace {

// The file format of every store: these texts are applied to each connection exactly as they stand.
// Literals, which no exit destroys while another thread still opens a store.
const char* const schemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS groups(id    INTEGER PRIMARY KEY AUTOINCREMENT, name  TEXT);",
    "CREATE TABLE IF NOT EXISTS columns(id    INTEGER PRIMARY KEY AUTOINCREMENT, name  TEXT, group_id INTEGER, "
    "FOREIGN KEY (group_id) REFERENCES groups(id));",
    "CREATE TABLE IF NOT EXISTS rows(id    INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, is_deleted INTEGER "
    "DEFAULT 0 NOT NULL,  FOREIGN KEY (group_id) REFERENCES groups(id));",
    "CREATE TABLE IF NOT EXISTS row_values (id INTEGER PRIMARY KEY AUTOINCREMENT, textValue TEXT, column_id INTEGER, "
    "row_id INTEGER, group_id INTEGER, binaryValue BLOB, binaryValueSize INTEGER, FOREIGN KEY (group_id) REFERENCES "
    "groups(id), FOREIGN KEY (row_id) REFERENCES rows(id), FOREIGN KEY (column_id) REFERENCES columns(id));",
    "CREATE INDEX IF NOT EXISTS indexx ON row_values (textValue);",
    "CREATE INDEX IF NOT EXISTS indexxx ON groups (name);",
    "CREATE INDEX IF NOT EXISTS indexxxx ON columns (name);",
    "CREATE INDEX IF NOT EXISTS indexxxxx ON rows (is_deleted);",
    "CREATE TABLE IF NOT EXISTS meta(key TEXT, value  TEXT);",
    "PRAGMA page_size=16384",
    "PRAGMA journal_mode=TRUNCATE",
};

}  // namespace

CreateSchemaQuery::CreateSchemaQuery(std::shared_ptr<SQLiteConnection> database) : database(std::move(database)) {}

int CreateSchemaQuery::Execute() {
    try {
        YV_LOG_INFO(nullptr, "Applying schema ...\n");
        for (const char* text : schemaStatements) {
            const std::string statement = text;
            YV_LOG_INFO(nullptr, "Statement=%s", statement.c_str());
            database->exec(statement);
        }
    } catch (SQLite::Exception& exception) {
        YV_LOG_ERROR(nullptr, "Error occured while applying DB schema!");
        YV_LOG_ERROR(nullptr, "Error msg=%s", exception.what());
        throw YVException(exception.what());
    }
    return 0;
}

}  // namespace yv::core::dataaccess
