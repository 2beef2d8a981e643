/*
 * Times the storing of rows through DataSource and through equivalent statements issued directly
 * with SQLiteCpp, at two store sizes and under two log masks. For each combination the test fills
 * a new file three times by either route, times the last part of the filling, deletes the file and
 * prints medians and ratios. Both routes build their rows with chunkRow inside the timed part, so
 * that cost weighs on both.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/StoreTestSupport.h"

// Measures, and prints, what storing one chunk-like row costs (the last 500 rows of a store filled to 1,300
// and to 13,000 rows), through the store and straight through SQLite; it asserts nothing about speed.
// Run by hand: dataaccessTests --gtest_also_run_disabled_tests --gtest_filter='StoreSpeed.*'
// YV_STORE_SPEED_DIR chooses the directory of the files (for example a disk rather than a memory file system).

namespace {

using yv::core::dataaccess::DataSource;
using Clock = std::chrono::steady_clock;

constexpr size_t chunkBytes = 2048;
// Row counts passed to the two cost functions must be greater than this, since the timed part
// starts at rows - measuredRows.
constexpr int measuredRows = 500;

// The url differs for each i, while the data is 2048 copies of the low byte of i, so rows 0 and
// 256 carry the same bytes.
DataSource::MixedRowPtr chunkRow(int i) {
    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["url"] = yv::test::text("https://cdn.example/video/segment-" + std::to_string(i) + ".m4s");
    (*row)["data"] = std::make_shared<yv::core::dataaccess::BinaryDataType>(
        std::make_shared<std::vector<char>>(chunkBytes, static_cast<char>(i)));
    return row;
}

double microsecondsPerRow(Clock::duration elapsed, int rows) {
    return std::chrono::duration<double, std::micro>(elapsed).count() / rows;
}

/// Fills the store to rows rows; returns the cost per row of the last measuredRows of them.
double storeCostAt(const std::string& path, int rows) {
    auto store = DataSource::create(path);
    // Untimed filling: with 1300 rows, 0 to 799 are stored here and 800 to 1299 are timed, so the
    // measured rows meet a store that already has its size.
    for (int i = 0; i < rows - measuredRows; ++i) store->Persist("binary", chunkRow(i));
    const auto start = Clock::now();
    for (int i = rows - measuredRows; i < rows; ++i) store->Persist("binary", chunkRow(i));
    return microsecondsPerRow(Clock::now() - start, measuredRows);
}

/// The same rows written straight through SQLite: per row one transaction with the row record, the new
/// id and the two values, over statements prepared once, on a file with the store's schema.
double directCostAt(const std::string& path, int rows) {
    // The store creates the schema, the group and the columns by storing row 0, which is why the
    // loop below starts at 1. The temporary store is gone before the direct connection opens.
    DataSource::create(path)->Persist("binary", chunkRow(0));
    SQLite::Database database(path, SQLite::OPEN_READWRITE);
    database.exec("PRAGMA journal_mode=TRUNCATE");
    SQLite::Statement insertRow(database, "insert into rows (group_id) values (?)");
    SQLite::Statement maxId(database, "select max(id) as id from rows");
    SQLite::Statement insertValue(database,
                                  "insert into row_values (textValue, column_id, row_id, group_id, binaryValue, "
                                  "binaryValueSize) values (?,?,?,?,?,?)");
    const std::string groupId = database.execAndGet("select id from groups where name='binary'").getString();
    const std::string urlColumn = database.execAndGet("select id from columns where name='url'").getString();
    const std::string dataColumn = database.execAndGet("select id from columns where name='data'").getString();
    Clock::time_point start;
    for (int i = 1; i < rows; ++i) {
        // The clock starts inside the loop, at row 800 of 1300, so that the 500 timed rows run
        // over the same connection and prepared statements as the rest.
        if (i == rows - measuredRows) start = Clock::now();
        const auto row = chunkRow(i);
        // Takes the write lock at once, so no other connection can insert between the new row and
        // the reading of the largest id.
        database.exec("BEGIN IMMEDIATE");
        insertRow.bind(1, groupId);
        insertRow.exec();
        insertRow.reset();
        maxId.executeStep();
        const std::string rowId = maxId.getColumn(0).getString();
        // Ends the read before the commit and readies the statement for the next row; the id has
        // already been copied into rowId.
        maxId.reset();
        const auto& url = static_cast<const yv::core::dataaccess::TextDataType&>(*row->at("url")).getString();
        const auto data = static_cast<const yv::core::dataaccess::BinaryDataType&>(*row->at("data")).getData();
        insertValue.bind(1, url);
        insertValue.bind(2, urlColumn);
        insertValue.bind(3, rowId);
        insertValue.bind(4, groupId);
        // A null pointer makes SQLite bind NULL: the text value has no binary part, and its size
        // is given as 0.
        insertValue.bind(5, nullptr, 0);
        insertValue.bind(6, 0);
        insertValue.exec();
        insertValue.reset();
        // Resetting a statement keeps its bindings, so row and group id still stand at 3 and 4 and
        // just the four differing parameters are bound again.
        insertValue.bind(1, std::string());
        insertValue.bind(2, dataColumn);
        insertValue.bind(5, data->data(), static_cast<int>(data->size()));
        insertValue.bind(6, static_cast<int>(data->size()));
        insertValue.exec();
        insertValue.reset();
        database.exec("COMMIT");
    }
    return microsecondsPerRow(Clock::now() - start, measuredRows);
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; of three values it
// returns the middle one, and of an even number the upper of the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(StoreSpeed, DISABLED_PrintsThePerRowCostOfStoringChunks) {
    yv::test::TempDirectory directory;
    const char* chosen = std::getenv("YV_STORE_SPEED_DIR");
    const std::string base = chosen ? std::string(chosen) + "/yvstore-speed-" : directory.file("speed-");
    const auto removeStore = [](const std::string& path) {
        std::remove(path.c_str());
        // In TRUNCATE mode SQLite empties the journal instead of deleting it, so an empty one may
        // remain beside the database.
        std::remove((path + "-journal").c_str());
    };
    for (const int level : {0xFF, 0x06}) {
        // The mask is shared by the whole process, so the old value is kept and put back after
        // both sizes are measured.
        const int previous = *_YVVantrelMacroLoggerLevel;
        *_YVVantrelMacroLoggerLevel = level;
        double storeAtFewest = 0;
        for (const int rows : {1300, 13000}) {
            std::vector<double> store;
            std::vector<double> direct;
            for (int repetition = 0; repetition < 3; ++repetition) {
                const std::string path = base + std::to_string(rows) + ".db";
                store.push_back(storeCostAt(path, rows));
                // Both routes use the same path, so the file has to go before the next one starts,
                // or that one would begin with rows already stored.
                removeStore(path);
                direct.push_back(directCostAt(path, rows));
                removeStore(path);
            }
            // 1300 must stay first in the list: its median is the divisor of the last ratio, which
            // is 1.00 for that size and shows the growth for 13000.
            if (rows == 1300) storeAtFewest = median(store);
            std::printf(
                "log mask 0x%02X, %5d rows: store %7.1f us/row, direct SQLite %7.1f us/row (medians of 3), "
                "store/direct %.2f, store/store at 1300 %.2f\n",
                level, rows, median(store), median(direct), median(store) / median(direct),
                median(store) / storeAtFewest);
        }
        *_YVVantrelMacroLoggerLevel = previous;
    }
}

}  // namespace
