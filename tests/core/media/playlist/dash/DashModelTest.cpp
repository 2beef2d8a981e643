/*
 * Checks the tree of elements that stands for a DASH manifest, built by hand without the parser.
 * One test reads the defaults of fresh elements; the other fills a tree through shared pointers,
 * changes it through one holder and looks for the change in another.
 */
#include <gtest/gtest.h>

#include "core/media/playlist/dash/DashMpdElement.h"

namespace {

using namespace yv::core::media::playlist::dash;

TEST(DashModel, NewElementsCarryTheirDefaults) {
    DashMpdElement mpd("urn:profile", "PT2S");
    EXPECT_EQ(mpd.getMaxSegmentDuration(), "PT3S");
    EXPECT_EQ(mpd.getType(), "static");
    EXPECT_EQ(mpd.getXmlns(), "urn:mpeg:dash:schema:mpd:2011");
    EXPECT_EQ(mpd.getXmlnsXsi(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_EQ(mpd.getXsiSchemaLocation().rfind("urn:mpeg:dash:schema:mpd:2011 http", 0), 0u);
    EXPECT_TRUE(mpd.getMediaPresentationDuration().empty());

    DashAdaptationSetElement set;
    EXPECT_FALSE(set.getSegmentAligntment());
    // A braced list in a for loop needs one element type, so the values that are not already long
    // are cast. -1 stands for a value that was not given.
    for (long bound : {set.getMinBandwidth(), set.getMaxBandwidth(), long(set.getMinWidth()), long(set.getMaxWidth()),
                       long(set.getMinHeight()), long(set.getMaxHeight()), long(set.getStartWithSAP())}) {
        EXPECT_EQ(bound, -1);
    }
    EXPECT_EQ(set.getSegmentTemplate(), nullptr);
    EXPECT_TRUE(set.getRepresentations().empty());

    DashSegmentTemplateElement segmentTemplate;
    EXPECT_EQ(segmentTemplate.getTimescale(), 1u);
    EXPECT_EQ(segmentTemplate.getStartNumber(), -1);
    EXPECT_EQ(segmentTemplate.getDuration(), -1);
    EXPECT_EQ(segmentTemplate.getTimeline(), nullptr);
}

TEST(DashModel, ListsAreLiveViewsSharedByEveryHolder) {
    auto mpd = std::make_shared<DashMpdElement>("p", "PT2S");
    auto period = std::make_shared<DashPeriodElement>();
    auto set = std::make_shared<DashAdaptationSetElement>();
    set->setRepresentations(
        {std::make_shared<DashRepresentationElement>("a", 1), std::make_shared<DashRepresentationElement>("b", 2)});
    period->setAdaptationSets({set});
    mpd->setPeriods({period});

    DashMpdElement::Ptr holder = mpd;
    // The reference matters: a plain auto would copy the list, the erase would touch only that
    // copy, and the set would still hold two entries.
    auto& representations = holder->getPeriods()[0]->getAdaptationSets()[0]->getRepresentations();
    representations.erase(representations.begin());
    ASSERT_EQ(set->getRepresentations().size(), 1u);
    EXPECT_EQ(set->getRepresentations()[0]->getIdentifier(), "b");

    // The setter is handed the very list it replaces, so clearing before copying would lose the
    // Period.
    mpd->setPeriods(mpd->getPeriods());
    EXPECT_EQ(mpd->getPeriods().size(), 1u);
    EXPECT_EQ(mpd->getPeriods()[0], period);
}

}  // namespace
