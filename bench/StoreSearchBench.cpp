// Compares the time per matched row of a criteria search over a group of 20,000 rows with that over
// 2,000 rows, for one test and for an Or of two; a search should cost the same per row it returns
// whatever the size of the group.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Figure.h"
#include "core/Log.h"
#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataSource.h"

namespace {

using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;
using Clock = std::chrono::steady_clock;

// One row in ten has each kind, so one test matches a tenth of the group and the Or a fifth.
constexpr int kinds = 10;

std::string kindOf(int row) {
    return "kind" + std::to_string(row % kinds);
}

void fill(DataSource& store, int rows) {
    store.runInTransaction([&] {
        for (int i = 0; i < rows; ++i) {
            auto row = std::make_shared<DataSource::Row>();
            (*row)["name"] = "row-" + std::to_string(i);
            (*row)["kind"] = kindOf(i);
            (*row)["size"] = std::to_string(i * 7);
            store.Persist("items", row);
        }
    });
}

Criteria::Ptr test(int kind) {
    return Criteria::create("kind", kindOf(kind), Criteria::ValueOperator::Equals);
}

/// The best time per matched row of up to 30 searches (fewer when they take long, as each did before the
/// search was linear); 0 when a search returns the wrong rows.
double nanosecondsPerMatchedRow(DataSource& store, const Criteria::Ptr& criteria, size_t expected) {
    double best = 1e300;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 30 && (round == 0 || Clock::now() < deadline); ++round) {
        const auto start = Clock::now();
        const auto rows = store.Get("items", criteria);
        const auto elapsed = Clock::now() - start;
        if (rows.size() != expected) return 0;
        best = std::min(best, std::chrono::duration<double, std::nano>(elapsed).count() / expected);
    }
    return best;
}

}  // namespace

int main() {
    *_YVVantrelMacroLoggerLevel = yv::LogLevelError | yv::LogLevelAssert;
    const char* chosen = std::getenv("YV_BENCH_DIR");
    const std::string directory = chosen ? chosen : "/tmp";
    const int sizes[2] = {2000, 20000};
    double one[2] = {0, 0};
    double either[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string path = directory + "/yvstore-search-" + std::to_string(sizes[i]) + ".db";
        std::remove(path.c_str());
        auto store = DataSource::create(path);
        fill(*store, sizes[i]);
        one[i] = nanosecondsPerMatchedRow(*store, test(3), static_cast<size_t>(sizes[i] / kinds));
        auto orOfTwo = test(3);
        orOfTwo->combine(test(7), Criteria::CriteriaOperator::Or);
        either[i] = nanosecondsPerMatchedRow(*store, orOfTwo, static_cast<size_t>(2 * sizes[i] / kinds));
        store->purge();
        if (one[i] == 0 || either[i] == 0) {
            std::fprintf(stderr, "a search returned the wrong rows\n");
            return 1;
        }
    }
    bool met = yv::bench::printFigure({"store.search.perMatchedRow.20000vs2000", one[1], one[0], "ns", 1.3});
    met &= yv::bench::printFigure({"store.search.or.perMatchedRow.20000vs2000", either[1], either[0], "ns", 1.3});
    return met ? 0 : 2;
}
