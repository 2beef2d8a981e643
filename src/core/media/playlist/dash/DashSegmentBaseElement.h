#pragma once

/// A SegmentBase: the addressing of a single file by byte ranges, its index range and the range of
/// its Initialization, with the timing attributes that come with them. Every value is the text as
/// the manifest wrote it, empty when absent, since the reader only hands it on to the player.
///
/// Plain data, owned by its Representation or AdaptationSet.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

class DashSegmentBaseElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashSegmentBaseElement>;

    DashSegmentBaseElement();
    ~DashSegmentBaseElement() override;

    const std::string& getTimescale() const { return timescale; }
    void setTimescale(const std::string& value) { timescale = value; }
    const std::string& getPresentationTimeOffset() const { return presentationTimeOffset; }
    void setPresentationTimeOffset(const std::string& value) { presentationTimeOffset = value; }
    const std::string& getIndexRange() const { return indexRange; }
    void setIndexRange(const std::string& value) { indexRange = value; }
    const std::string& getIndexRangeExact() const { return indexRangeExact; }
    void setIndexRangeExact(const std::string& value) { indexRangeExact = value; }
    /// The range of the Initialization child; empty when it has none, or when there is no such child.
    const std::string& getInitializationRange() const { return initializationRange; }
    void setInitializationRange(const std::string& value) { initializationRange = value; }
    /// Whether there is an Initialization child, with or without a range.
    bool hasInitialization() const { return initialization; }
    void setInitialization(bool value) { initialization = value; }

private:
    std::string timescale;
    std::string presentationTimeOffset;
    std::string indexRange;
    std::string indexRangeExact;
    std::string initializationRange;
    bool initialization = false;
};

}  // namespace yv::core::media::playlist::dash
