/*
 * Checks that a plugin joins a name to its data directory and hands the path to a factory, and
 * that the Core gives out one shared plugin. The first test works on real files with the plugin's
 * own factory. The second swaps in a recording factory to see the exact paths, and the third asks
 * the Core from eight threads.
 */
#include "core/DataSourcePlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "core/Core.h"
#include "core/dataaccess/DataSourceFactory.h"
#include "core/dataaccess/StoreTestSupport.h"

namespace {

using yv::core::DataSourcePlugin;
using yv::core::dataaccess::DataSource;

class RecordingFactory : public yv::core::dataaccess::DataSourceFactory {
public:
    // Opens nothing. The null must come back unchanged from the plugin's create.
    std::shared_ptr<DataSource> create(std::string path) override {
        paths.push_back(path);
        return nullptr;
    }
    std::vector<std::string> paths;
};

TEST(DataSourcePlugin, OpensANameAsAFileInItsDirectory) {
    yv::test::TempDirectory directory;
    std::filesystem::create_directories(directory.file("sub"));
    DataSourcePlugin plugin;
    plugin.setDataDirectory(directory.file(""));
    const std::string root = directory.file("");

    auto first = plugin.create("db1");
    auto second = plugin.create("db1");
    ASSERT_NE(first, second);
    const std::string id = first->Persist("g", yv::test::textRow({{"k", "v"}}));
    // The two sources are separate objects, so finding the row through the second proves that they
    // share one file.
    EXPECT_EQ(second->Get("g", nullptr)[0]->at("id"), id);
    EXPECT_TRUE(std::filesystem::exists(root + "/db1"));

    plugin.create("sub/db2");
    EXPECT_TRUE(std::filesystem::exists(root + "/sub/db2"));
}

TEST(DataSourcePlugin, HandsTheJoinedPathToItsFactory) {
    DataSourcePlugin plugin;
    auto factory = std::make_shared<RecordingFactory>();
    plugin.setFactory(factory);
    EXPECT_EQ(plugin.create("db1"), nullptr);
    plugin.setDataDirectory("/data/files");
    plugin.create("x/y");
    // With no directory set, the join still puts in the slash, so db1 becomes /db1.
    EXPECT_EQ(factory->paths, (std::vector<std::string>{"/db1", "/data/files/x/y"}));
}

TEST(DataSourcePlugin, TheCoreMakesOnePluginAlsoWhenFirstAskedFromManyThreads) {
    std::vector<std::shared_ptr<DataSourcePlugin>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = yv::Core::getInstance()->getDataSourcePlugin(); });
    // Each thread writes only its own slot, and joining them all first makes the slots readable
    // without a lock.
    for (auto& thread : threads) thread.join();
    const std::set<std::shared_ptr<DataSourcePlugin>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_TRUE(*distinct.begin());
    EXPECT_EQ(yv::Core::getInstance()->getDataSourcePlugin(), *distinct.begin());
}

}  // namespace
