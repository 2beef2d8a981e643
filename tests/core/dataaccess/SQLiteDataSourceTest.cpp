/*
 * Tests the SQLite store through the DataSource interface: writing and reading rows, transactions,
 * deleting, closing, purging, and which files and names it accepts. Most tests share a fixture
 * that opens a new store in its own directory. They look at results from three sides: through the
 * store, through a second connection to the same file, and through captured log lines. Where the
 * interface hides something, such as rows marked as deleted or the version record, the tests query
 * the tables directly.
 */
#include "core/dataaccess/SQLiteDataSource.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/YVException.h"
#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/DataSourceFactory.h"
#include "core/dataaccess/StoreTestSupport.h"
#include "support/LogCapture.h"

namespace {

using yv::core::YVException;
using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;
using yv::core::dataaccess::SQLiteDataSource;
using yv::test::bytes;
using yv::test::bytesIn;
using yv::test::countIn;
using yv::test::text;
using yv::test::textIn;
using yv::test::textRow;

// The member order matters: path is built from directory, and store is opened on path. Destruction
// runs in reverse, so the fixture lets go of its store before the directory object goes.
class StoreTest : public ::testing::Test {
protected:
    yv::test::TempDirectory directory;
    std::string path = directory.file("store.db");
    std::shared_ptr<DataSource> store = DataSource::create(path);
};

// Turns a throw into text that can be compared. Only YVException is caught, so another exception
// type leaves the function and fails the test, while a call that does not throw shows up as a
// mismatch with the placeholder.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const YVException& exception) {
        return exception.what();
    }
    return "<nothing thrown>";
}

// For failures thrown as an Error pointer, which messageOf would not catch. The result 0 means
// that nothing was thrown.
int errorCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const yv::Error::Ptr& error) {
        return error->getErrorCode();
    }
    return 0;
}

TEST_F(StoreTest, StoresNewRowsInANewGroupAndReadsThemBackInIdOrder) {
    const std::string first = store->Persist("people", textRow({{"name", "Ann"}, {"city", "Oslo"}}));
    // An id that is present but empty counts as no id, so this inserts a row instead of updating
    // one.
    const std::string second = store->Persist("people", textRow({{"id", ""}, {"name", "Bo"}}));
    // Compared as numbers, because as text "10" would sort before "9".
    EXPECT_LT(std::stoi(first), std::stoi(second));

    const auto rows = store->Get("people", nullptr);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(*rows[0], (DataSource::Row{{"id", first}, {"name", "Ann"}, {"city", "Oslo"}}));
    EXPECT_EQ(*rows[1], (DataSource::Row{{"id", second}, {"name", "Bo"}}));

    const auto mixed = store->GetMixedRows("people", nullptr);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(textIn(mixed[0], "id"), first);
    EXPECT_EQ(textIn(mixed[0], "city"), "Oslo");
}

TEST_F(StoreTest, AnUnknownGroupReadsAsEmptyWithoutBeingCreated) {
    yv::test::LogCapture log;
    EXPECT_TRUE(store->Get("nobody", nullptr).empty());
    EXPECT_TRUE(store->GetMixedRows("nobody", nullptr).empty());
    EXPECT_EQ(log.count("Failed to find group=nobody, returning empty collection ..."), 2u);
    // Reading must not add the group as a side effect; only Persist does that.
    EXPECT_EQ(countIn(path, "select count(*) from groups"), 0);
}

TEST_F(StoreTest, AnUpdateChangesOnlyTheColumnsItNames) {
    const std::string id = store->Persist("people", textRow({{"name", "Ann"}, {"city", "Oslo"}}));
    const std::string other = store->Persist("people", textRow({{"name", "Bo"}, {"city", "Rome"}}));

    // The update returns the id it was given. Of Ann's row, name is not mentioned and stays, city
    // is overwritten and age is added.
    EXPECT_EQ(store->Persist("people", textRow({{"id", id}, {"city", "Bergen"}, {"age", "41"}})), id);

    const auto rows = store->Get("people", nullptr);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(*rows[0], (DataSource::Row{{"id", id}, {"name", "Ann"}, {"city", "Bergen"}, {"age", "41"}}));
    EXPECT_EQ(*rows[1], (DataSource::Row{{"id", other}, {"name", "Bo"}, {"city", "Rome"}}));
}

TEST_F(StoreTest, AnUpdateReplacesBytesWithTextAndTextWithBytes) {
    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["a"] = bytes("old bytes");
    (*row)["b"] = text("old text");
    const std::string id = store->Persist("blobs", row);

    // Both directions are changed in a single update: a goes from bytes to text and b from text to
    // bytes. Neither column may keep showing its earlier kind of value.
    auto update = std::make_shared<DataSource::MixedRow>();
    (*update)["id"] = text(id);
    (*update)["a"] = text("new text");
    (*update)["b"] = bytes("new bytes");
    store->Persist("blobs", update);

    const auto stored = store->GetMixedRowById("blobs", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(textIn(stored, "a"), "new text");
    EXPECT_EQ(bytesIn(stored, "b"), "new bytes");
}

// Every refused Persist must throw, log its message once and leave no row or value behind, yet the
// group it names exists afterwards. The three rows stored first supply a live id, an id from
// another group and a deleted id.
TEST_F(StoreTest, RefusesRowsItCannotStoreAndKeepsTheGroupTheyMade) {
    const std::string live = store->Persist("people", textRow({{"name", "Ann"}}));
    const std::string elsewhere = store->Persist("pets", textRow({{"name", "Rex"}}));
    const std::string deleted = store->Persist("people", textRow({{"name", "Gone"}}));
    store->Delete(deleted);

    auto bytesAsId = std::make_shared<DataSource::MixedRow>();
    (*bytesAsId)["id"] = bytes("1");
    (*bytesAsId)["name"] = text("x");

    // The closures hold the ids and bytesAsId by reference, so they have to run while this test's
    // locals are alive.
    const struct {
        const char* group;
        std::function<void()> persist;
        std::string message;
    } cases[] = {
        {"onlyId",
         [&] {
             // The id is live in people, not in onlyId, but the complaint is about the missing
             // values: that check comes before the search for the row.
             store->Persist("onlyId", textRow({{"id", live}}));
         },
         "Failed to insert or update rowId. Values collection is not specified!"},
        {"empty", [&] { store->Persist("empty", textRow({})); },
         "Failed to insert or update rowId. Values collection is not specified!"},
        {"noTextRow", [&] { store->Persist("noTextRow", DataSource::RowPtr()); },
         "Failed to insert or update rowId. Values collection is not specified!"},
        {"noMixedRow", [&] { store->Persist("noMixedRow", DataSource::MixedRowPtr()); },
         "Failed to insert or update rowId. Values collection is not specified!"},
        {"bytesId", [&] { store->Persist("bytesId", bytesAsId); }, "Non string type provided in 'id' field"},
        {"people",
         [&] {
             store->Persist("people", textRow({{"id", "999"}, {"name", "x"}}));
         },
         "No live row with id=999 in group=people"},
        {"people",
         [&] {
             // Row ids are shared by all groups, so an existing id is not enough; the row must
             // also belong to the group named in the call.
             store->Persist("people", textRow({{"id", elsewhere}, {"name", "x"}}));
         },
         "No live row with id=" + elsewhere + " in group=people"},
        {"people",
         [&] {
             store->Persist("people", textRow({{"id", deleted}, {"name", "x"}}));
         },
         "No live row with id=" + deleted + " in group=people"},
        {"people",
         [&] {
             store->Persist("people", textRow({{"id", "abc"}, {"name", "x"}}));
         },
         "No live row with id=abc in group=people"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count at one even though several cases expect the
        // same message.
        yv::test::LogCapture log;
        EXPECT_EQ(messageOf(c.persist), c.message) << c.group;
        EXPECT_EQ(log.count(c.message), 1u) << c.group;
        EXPECT_EQ(countIn(path, "select count(*) from groups where name='" + std::string(c.group) + "'"), 1) << c.group;
    }
    // The three are Ann, Rex and Gone. A deleted row stays in the table with its value, so it
    // still counts here.
    EXPECT_EQ(countIn(path, "select count(*) from rows"), 3);
    EXPECT_EQ(countIn(path, "select count(*) from row_values"), 3);
    EXPECT_EQ(*store->Get("pets", nullptr)[0], (DataSource::Row{{"id", elsewhere}, {"name", "Rex"}}));
}

TEST_F(StoreTest, WritesInOneTransactionAreSeenTogetherOrNotAtAll) {
    // A second connection to the same file sees only what has been committed.
    const auto other = DataSource::create(path);
    const std::string kept = store->Persist("items", textRow({{"url", "a"}}));

    store->runInTransaction([&] {
        store->Persist("items", textRow({{"url", "b"}}));
        // The failure is caught inside the work and never reaches runInTransaction, so the writes
        // before and after it are still committed.
        EXPECT_EQ(messageOf([&] {
                      store->Persist("items", textRow({{"id", "999"}, {"url", "x"}}));
                  }),
                  "No live row with id=999 in group=items");
        store->Delete(kept);
        // The one row seen here is still a. After the commit the count is one again, but for b,
        // which is why the url is checked below and not just the size.
        EXPECT_EQ(other->Get("items", nullptr).size(), 1u) << "another connection sees nothing before the end";
    });
    const auto rows = other->Get("items", nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->at("url"), "b");

    // An exception that leaves the work undoes its writes and then reaches the caller with its own
    // message.
    EXPECT_EQ(messageOf([&] {
                  store->runInTransaction([&] {
                      store->Persist("items", textRow({{"url", "c"}}));
                      throw YVException("work failed");
                  });
              }),
              "work failed");
    // Closing the store in the middle of the work ends the call with an error, and the write of d
    // is not kept.
    EXPECT_EQ(messageOf([&] {
                  store->runInTransaction([&] {
                      store->Persist("items", textRow({{"url", "d"}}));
                      store->close();
                  });
              }),
              "DataSource is closed");
    // The two rows are a, now marked as deleted, and b. Neither c nor d left anything in the file.
    EXPECT_EQ(countIn(path, "select count(*) from rows"), 2);
    EXPECT_EQ(other->Get("items", nullptr).size(), 1u);
    // The store itself is closed by now, so the other connection does the write. Its id is 3,
    // following a and b: SQLite keeps the AUTOINCREMENT counter in a table, so a rollback takes
    // the counter back as well.
    EXPECT_EQ(other->Persist("items", textRow({{"url", "e"}})), "3") << "the write lock was given back";
}

TEST_F(StoreTest, ARowReadByIdHasEveryValueStoredForItWhoeverStoredIt) {
    const auto other = DataSource::create(path);
    const std::string first = store->Persist("items", textRow({{"url", "a"}}));
    // This read comes before the other connection's writes on purpose. Anything the store
    // remembers from it must not hide the size column added later.
    EXPECT_EQ(textIn(store->GetMixedRowById("items", first), "url"), "a");

    // Values stored later through another connection, one of them for the row already read.
    other->Persist("items", textRow({{"id", first}, {"size", "3"}}));
    const std::string second = other->Persist("items", textRow({{"url", "b"}}));
    const auto row = store->GetMixedRowById("items", first);
    EXPECT_EQ(textIn(row, "url"), "a");
    EXPECT_EQ(textIn(row, "size"), "3");
    EXPECT_EQ(textIn(store->GetMixedRowById("items", second), "url"), "b");
    // In this new store the first id is 1, so the call asks for "01". SQLite converts that to the
    // number 1 when comparing it with an integer column.
    EXPECT_EQ(textIn(store->GetMixedRowById("items", "0" + first), "url"), "a") << "an id SQLite reads as the same";
    // Text that is no number matches no row, and the result is null instead of an error.
    EXPECT_FALSE(store->GetMixedRowById("items", "x"));

    // Rolled-back values give their ids to the next rows, which must be read as those rows.
    EXPECT_THROW(store->runInTransaction([&] {
        const std::string undone = store->Persist("items", textRow({{"url", "c"}, {"size", "1"}}));
        // Reading the row before the rollback matters: the store has now seen ids that will soon
        // belong to other rows.
        EXPECT_EQ(textIn(store->GetMixedRowById("items", undone), "size"), "1");
        throw YVException("undo");
    }),
                 YVException);
    // The undone row had id 3, after first and second, and this row gets 3 again.
    const std::string third = store->Persist("items", textRow({{"url", "d"}}));
    const std::string fourth = store->Persist("items", textRow({{"url", "e"}}));
    const auto thirdRow = store->GetMixedRowById("items", third);
    const auto fourthRow = store->GetMixedRowById("items", fourth);
    ASSERT_TRUE(thirdRow && fourthRow);
    EXPECT_EQ(textIn(thirdRow, "url"), "d");
    EXPECT_EQ(thirdRow->size(), 2u) << "id and url, nothing of the undone row";
    EXPECT_EQ(textIn(fourthRow, "url"), "e");
}

TEST_F(StoreTest, ReadsTextsAndBytesBackWhole) {
    // The explicit length is needed, because building the string from the literal alone would stop
    // at the first zero byte and keep only "a".
    const std::string withZero("a\0b\0", 4);
    const std::string binary("\0\x01\xff\0", 4);
    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["zeroText"] = text(withZero);
    (*row)["binary"] = bytes(binary);
    (*row)["noBytes"] = bytes("");
    (*row)["emptyText"] = text("");
    (*row)["nothing"] = nullptr;
    const std::string id = store->Persist("values", row);

    const auto rows = store->Get("values", nullptr);
    ASSERT_EQ(rows.size(), 1u);
    // A text row lists every column of the row. Bytes, empty values and null all appear as empty
    // text, so Get alone cannot tell them apart.
    EXPECT_EQ(
        *rows[0],
        (DataSource::Row{
            {"id", id}, {"zeroText", withZero}, {"binary", ""}, {"noBytes", ""}, {"emptyText", ""}, {"nothing", ""}}));

    // The same row is read by both mixed calls, which must agree. Here the bytes come back in
    // full, while empty bytes, empty text and null are all reported as absent.
    for (const auto& mixed : {store->GetMixedRows("values", nullptr)[0], store->GetMixedRowById("values", id)}) {
        EXPECT_EQ(textIn(mixed, "zeroText"), withZero);
        EXPECT_EQ(bytesIn(mixed, "binary"), binary);
        EXPECT_EQ(textIn(mixed, "noBytes"), "<absent>");
        EXPECT_EQ(textIn(mixed, "emptyText"), "<absent>");
        EXPECT_EQ(textIn(mixed, "nothing"), "<absent>");
    }

    auto criteria = Criteria::create("zeroText", withZero, Criteria::ValueOperator::Equals);
    EXPECT_EQ(store->Get("values", criteria).size(), 1u);
    // The comparison covers the whole text. Were it to end at the first zero byte, "a" would match
    // the stored value.
    EXPECT_TRUE(store->Get("values", Criteria::create("zeroText", "a", Criteria::ValueOperator::Equals)).empty());
}

TEST_F(StoreTest, AStoredSizeBeyondTheBytesReadsOnlyTheBytesThere) {
    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["data"] = bytes("abc");
    const std::string id = store->Persist("blobs", row);
    {
        // The inner scope closes this extra connection before the store reads again.
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        // The record now claims 100000 bytes while only three are stored, so a read that relied on
        // the size column would run past the end of the data.
        database.exec("update row_values set binaryValueSize=100000");
    }
    EXPECT_EQ(bytesIn(store->GetMixedRowById("blobs", id), "data"), "abc");
    EXPECT_EQ(bytesIn(store->GetMixedRows("blobs", nullptr)[0], "data"), "abc");
}

TEST_F(StoreTest, StoresTheBytesAsTheyAreWhenPersisted) {
    auto shared = yv::test::bytesOf("first");
    auto value = std::make_shared<yv::core::dataaccess::BinaryDataType>(shared);
    // The value shares the vector instead of copying it, so a change made after construction is
    // still visible through getData.
    shared->assign({'s', 'e', 'e', 'n'});
    EXPECT_EQ(std::string(value->getData()->begin(), value->getData()->end()), "seen");

    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["data"] = value;
    const std::string id = store->Persist("blobs", row);
    // From Persist onwards the bytes in the file are independent of the vector, so this change
    // must not show.
    shared->assign({'l', 'a', 't', 'e', 'r'});
    EXPECT_EQ(bytesIn(store->GetMixedRowById("blobs", id), "data"), "seen");
}

TEST_F(StoreTest, ADeletedRowIsNoLongerFound) {
    const std::string kept = store->Persist("people", textRow({{"name", "Ann"}}));
    const std::string gone = store->Persist("people", textRow({{"name", "Bo"}}));
    store->Delete(gone);
    // Deleting an id that was never stored is no error and leaves the other rows alone.
    store->Delete("12345");

    const auto rows = store->Get("people", nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->at("id"), kept);
    EXPECT_TRUE(store->Get("people", Criteria::create("name", "Bo", Criteria::ValueOperator::Equals)).empty());
    // Delete only marks the row. Get leaves marked rows out, with or without criteria, but a read
    // by id still returns them; only an id that was never stored gives null.
    EXPECT_EQ(textIn(store->GetMixedRowById("people", gone), "name"), "Bo");
    EXPECT_FALSE(store->GetMixedRowById("people", "12345"));
}

TEST_F(StoreTest, AfterCloseOnlyCloseAndPurgeWork) {
    store->Persist("people", textRow({{"name", "Ann"}}));
    yv::test::LogCapture log;
    store->close();
    // A second close is allowed and does nothing, not even log, so the count below stays at one.
    store->close();
    EXPECT_EQ(log.count("DataSource closed"), 1u);

    const std::function<void()> calls[] = {
        [&] { store->Get("people", nullptr); },
        [&] { store->GetMixedRows("people", nullptr); },
        [&] { store->GetMixedRowById("people", "1"); },
        [&] {
            store->Persist("people", textRow({{"name", "x"}}));
        },
        [&] { store->Persist("people", std::make_shared<DataSource::MixedRow>()); },
        [&] { store->Delete("1"); },
    };
    // The closed state is checked before the arguments: the mixed row without values would
    // otherwise be refused with the message about missing values.
    for (const auto& call : calls) EXPECT_EQ(messageOf(call), "DataSource is closed");

    // Closing does not touch the data, so a new store on the same path finds the row.
    EXPECT_EQ(DataSource::create(path)->Get("people", nullptr).size(), 1u);
}

TEST_F(StoreTest, PurgeClosesAndRemovesTheFileAndItsJournal) {
    store->Persist("people", textRow({{"name", "Ann"}}));
    // The journal is still there after the write has finished, so purge really has two files to
    // remove.
    ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
    {
        yv::test::LogCapture log;
        store->purge();
        std::vector<std::string> texts;
        for (const auto& line : log.lines()) texts.push_back(line.text);
        // The order is part of the check: the database is closed before its file is deleted.
        const std::vector<std::string> expected = {"Purging database " + path, "DataSource closed",
                                                   "Database file deleted : " + path};
        ASSERT_GE(texts.size(), expected.size());
        // Only the leading lines are compared, so purge may log more after them.
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NE(texts[i].find(expected[i]), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_EQ(messageOf([&] { store->Get("people", nullptr); }), "DataSource is closed");

    yv::test::LogCapture log;
    // With the file already gone, purge reports this in the log and does not throw.
    store->purge();
    EXPECT_EQ(log.count("File not found = " + path + ":No such file or directory"), 1u);
}

TEST_F(StoreTest, APurgeThatCannotRemoveTheFileSaysWhy) {
    store->close();
    std::filesystem::remove(path);
    // Puts a directory with an entry in it where the file was. The path still exists but cannot be
    // removed, and the system reports ENOTEMPTY.
    std::filesystem::create_directories(path + "/inside");
    EXPECT_EQ(messageOf([&] { store->purge(); }), "Error while deleting file: " + path + " : Error code = " +
                                                      std::to_string(ENOTEMPTY) + " : " + std::strerror(ENOTEMPTY));
}

TEST_F(StoreTest, QuotesAndSqlInNamesAndValuesAreOnlyData) {
    // Each of these serves as group name, column name and value at once, so quoting is tested in
    // all three places.
    const std::string nasty[] = {
        "'", "\"", "'); DROP TABLE rows; --", "\" OR 1=1 --", "' OR '1'='1", "%s%n%d", "a;b", "x\\y", "",
    };
    std::vector<std::string> ids;
    for (const auto& name : nasty) {
        ids.push_back(store->Persist(name, textRow({{name, name}, {"plain", "v" + name}})));
    }
    for (size_t i = 0; i < std::size(nasty); ++i) {
        const auto& name = nasty[i];
        // Reading starts after all the names are stored, so a name that was cut short or changed
        // could show up as a missing or doubled row.
        const auto rows = store->Get(name, nullptr);
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(*rows[0], (DataSource::Row{{"id", ids[i]}, {name, name}, {"plain", "v" + name}})) << name;
        EXPECT_EQ(store->Get(name, Criteria::create(name, name, Criteria::ValueOperator::Equals)).size(), 1u) << name;
        // One condition carries SQL in its value and the other in its column name, joined by Or.
        // If either were run as SQL, its always-true part would select the row; as plain data
        // neither matches.
        auto injected = Criteria::create("plain", "' OR '1'='1", Criteria::ValueOperator::Equals);
        injected->combine(Criteria::create("plain\" OR 1=1 --", "x", Criteria::ValueOperator::Equals),
                          Criteria::CriteriaOperator::Or);
        EXPECT_TRUE(store->Get(name, injected).empty()) << name;
    }
    // One row and one group for each name. The query would also fail if the DROP TABLE text had
    // been executed.
    EXPECT_EQ(countIn(path, "select count(*) from rows"), static_cast<long long>(std::size(nasty)));
    EXPECT_EQ(countIn(path, "select count(*) from groups"), static_cast<long long>(std::size(nasty)));
}

TEST_F(StoreTest, AnUnsupportedCriteriaOperatorEndsInError401) {
    store->Persist("people", textRow({{"name", "Ann"}}));
    auto criteria = Criteria::create("name", "Ann", Criteria::ValueOperator::Equals);
    // The cast yields an operator the store does not support. Combining accepts it, and the
    // failure comes only when Get uses the criteria.
    criteria->combine(Criteria::create("name", "Bo", Criteria::ValueOperator::Equals),
                      static_cast<Criteria::CriteriaOperator>(7));
    yv::test::LogCapture log;
    EXPECT_EQ(errorCodeOf([&] { store->Get("people", criteria); }), 401);
    EXPECT_EQ(log.count("Not supported criteria operator!"), 1u);
}

TEST_F(StoreTest, WritesTheFixedSchemaAndOneVersionRecord) {
    store->close();
    // Opening the file a second time must leave the existing version record as it is, hence the
    // count of one below.
    DataSource::create(path)->close();
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    SQLite::Statement objects(database, "select type, name from sqlite_master order by name");
    std::set<std::string> names;
    while (objects.executeStep())
        names.insert(objects.getColumn(0).getString() + " " + objects.getColumn(1).getString());
    // The table sqlite_sequence is not created by the store: SQLite adds it as soon as a table
    // uses AUTOINCREMENT.
    EXPECT_EQ(names, (std::set<std::string>{"table groups", "table columns", "table rows", "table row_values",
                                            "table meta", "table sqlite_sequence", "index indexx", "index indexxx",
                                            "index indexxxx", "index indexxxxx"}));
    // SQLite keeps the text of the column list as it was written, so even a change of spacing in
    // the store's statement fails this comparison.
    EXPECT_EQ(database.execAndGet("select sql from sqlite_master where name='rows'").getString(),
              "CREATE TABLE rows(id    INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, is_deleted INTEGER "
              "DEFAULT 0 NOT NULL,  FOREIGN KEY (group_id) REFERENCES groups(id))");
    EXPECT_EQ(database.execAndGet("select count(*) from meta").getInt(), 1);
    EXPECT_EQ(database.execAndGet("select value from meta where key='schemaVersion'").getString(), "1");
}

TEST_F(StoreTest, AnEmptyVersionRecordCountsAsMissing) {
    store->close();
    {
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        database.exec("update meta set value=NULL");
    }
    DataSource::create(path)->close();
    // Opening adds a new record and leaves the empty one in place, so the key occurs twice but
    // only one record has the value 1.
    EXPECT_EQ(countIn(path, "select count(*) from meta where key='schemaVersion'"), 2);
    EXPECT_EQ(countIn(path, "select count(*) from meta where value='1'"), 1);
}

TEST(StoreFile, AFileThatIsNoDatabaseIsRefusedAndLeftUnchanged) {
    yv::test::TempDirectory directory;
    // Three ways to be wrong: a text shorter than the 100-byte SQLite header, a longer run of one
    // repeated byte, and a correct 16-byte signature followed by rubbish. The length 16 takes in
    // the signature's closing zero byte.
    const std::string contents[] = {
        "just some text, not a database\n",
        std::string(4096, '\x5a'),
        std::string("SQLite format 3\0", 16) + std::string(200, '\xff'),
    };
    for (const auto& content : contents) {
        const std::string path = directory.file("other.file");
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the store opens it. Opening it also truncates the file left by the previous case.
        std::ofstream(path, std::ios::binary) << content;
        EXPECT_EQ(messageOf([&] { DataSource::create(path); }), "file is not a database");
        // Refusing is not enough: the file may belong to another program, so its bytes must stay
        // the same and no journal may appear beside it.
        EXPECT_EQ(yv::test::fileContent(path), content);
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

TEST(StoreFile, APathInAMissingDirectoryFailsToOpen) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("missing/store.db");
    yv::test::LogCapture log;
    // This failure arrives as SQLite's own exception type, not as a YVException, so messageOf
    // would not catch it.
    EXPECT_THROW(DataSource::create(path), SQLite::Exception);
    EXPECT_EQ(log.count("Failed to open database! Error="), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(StoreFile, PointsTheTemporaryDirectoryAtTheFilesDirectory) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("store.db");
    DataSource::create(path);
    // The variable belongs to the whole process, so opening a store affects other SQLite
    // connections too.
    EXPECT_EQ(std::string(std::getenv("SQLITE_TMPDIR")), std::filesystem::path(path).parent_path().string());

    const auto previous = std::filesystem::current_path();
    // A bare file name is resolved against the current directory, so the test moves there to keep
    // plain.db out of the directory it was started from.
    std::filesystem::current_path(directory.file(""));
    yv::test::LogCapture log;
    SQLiteDataSource relative("plain.db");
    std::filesystem::current_path(previous);
    EXPECT_EQ(log.count("Cannot extract path from give fullPath  = plain.db, SQLite will use './'"), 1u);
    // The name plain.db has no directory part to use, so the variable keeps the value set by the
    // store opened before it.
    EXPECT_EQ(std::string(std::getenv("SQLITE_TMPDIR")), std::filesystem::path(path).parent_path().string());
}

}  // namespace

TEST(StoreFile, RefusesANameUnderWhichNothingWouldOutliveTheStore) {
    yv::test::TempDirectory directory;
    const std::string file = directory.file("kept.db");
    // SQLite treats :memory: and names that start with file: specially. The last name points to an
    // ordinary file and is refused all the same, because of its prefix.
    const std::string names[] = {"", ":memory:", "file::memory:", "file:" + file + "?mode=memory", "file:" + file};
    for (const auto& name : names) {
        EXPECT_THROW(DataSource::create(name), YVException) << name;
        // Building the class directly must refuse the name as well, so the check cannot sit in
        // DataSource::create alone.
        EXPECT_THROW(SQLiteDataSource{name}, YVException) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StoreFile, KeepsItsRowsUnderAnyPlainPath) {
    yv::test::TempDirectory directory;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.file(""));
    // These contain the same special words, but after a directory part. A name such as ./file:x.db
    // is therefore an ordinary path and must be accepted.
    const std::string names[] = {"plain.db", "./file:x.db", directory.file(":memory:"), directory.file("file:y.db")};
    for (const auto& name : names) {
        // The store is only a temporary here, and the next line opens another one, so the row has
        // to come back from the file.
        const std::string id = DataSource::create(name)->Persist("g", textRow({{"k", "v"}}));
        const auto rows = DataSource::create(name)->Get("g", nullptr);
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0]->at("id"), id) << name;
    }
    std::filesystem::current_path(previous);
}
