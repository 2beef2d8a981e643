#pragma once

/// A store of named groups of rows; a row is an id and column/value pairs, a value a text or bytes.
///
/// The key "id" of every row map carries the row's id as decimal text and is never a column: given to
/// Persist it names the row to update (missing or empty asks for a new row), and every row read back has
/// it. Rows are never removed, only marked deleted. Failures are thrown: YVException for misuse and
/// refused rows, Error::Ptr for statement failures (402 for a full database, 401 otherwise). Which
/// threads may share one store is said by the implementation.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataType.h"
#include "core/utils/ByteSource.h"

namespace yv::core::dataaccess {

class DataSource {
public:
    using Row = std::unordered_map<std::string, std::string>;
    using RowPtr = std::shared_ptr<Row>;
    using MixedRow = std::unordered_map<std::string, std::shared_ptr<DataType>>;
    using MixedRowPtr = std::shared_ptr<MixedRow>;
    using RowCollection = std::vector<RowPtr>;
    using MixedRowCollection = std::vector<MixedRowPtr>;

    /// Opens or creates the SQLite database file at the path. Refuses, with YVException, a name under which
    /// SQLite keeps no file that outlives the store: "", ":memory:" and the URI names beginning "file:".
    static std::shared_ptr<DataSource> create(std::string path);

    /// The live rows of the group that satisfy the criteria (all when null), ascending by id; an
    /// unknown group gives none.
    virtual RowCollection Get(std::string group, Criteria::Ptr criteria) = 0;
    virtual MixedRowCollection GetMixedRows(std::string group, Criteria::Ptr criteria) = 0;
    /// The row with that id, or null when no value is stored under it.
    virtual MixedRowPtr GetMixedRowById(const std::string& group, const std::string& rowId) = 0;
    /// Stores a new row, or updates the columns given for the row named by "id"; returns the row's id.
    virtual std::string Persist(std::string group, RowPtr row) = 0;
    virtual std::string Persist(std::string group, MixedRowPtr row) = 0;
    /// Marks the row deleted; an id that names no row changes nothing.
    virtual void Delete(std::string rowId) = 0;
    /// Releases the database; afterwards every operation but close and purge fails.
    virtual void close() = 0;
    /// Closes the store when open and removes its database file.
    virtual void purge() = 0;
    /// Runs work, whose writes through this store an implementation may keep together. Here each write
    /// is stored, or fails, as it would alone: a failure inside leaves the writes before it stored, and
    /// the exception passes on. An implementation that can store them as one replaces this (see
    /// SQLiteDataSource).
    virtual void runInTransaction(const std::function<void()>& work) { work(); }

    // Declared last, so that the operations keep the first places of the virtual table in the order above.
    virtual ~DataSource() = default;

    /// The bytes of the row's binary value in the column, to be read in pieces; null when the row has no
    /// bytes there, as GetMixedRowById would give no such value. This one reads the whole row; a store
    /// that can read a value where it lies replaces it (see SQLiteDataSource). Placed after the
    /// destructor, so that the places of the operations above stay as they were.
    virtual std::shared_ptr<utils::ByteSource> openBinaryValue(const std::string& group, const std::string& rowId,
                                                               const std::string& column);
};

}  // namespace yv::core::dataaccess
