#pragma once

/// The base of every MPD element adapter: one XML element in, one model object out, and back.
///
/// Adapters hold no state; callers make a temporary one per element or per list of children, on
/// any thread. A conversion that fails throws and leaves nothing behind: no partial object and no
/// partial element. Writing only reads the model. A converter handed a null model object or a null
/// XML element logs at ERROR and throws YVException "NULL <class> pointer passed", whether or not it
/// finds anything to convert; the writers' validateInput refuse a null object in words of their own.

#include <memory>

class TiXmlElement;

namespace yv::core::media::playlist::dash {

class DashMpdElement;
class DashPeriodElement;
class DashAdaptationSetElement;
class DashContentProtectionElement;
class DashCencContentProtectionElement;
class DashAudioChannelConfigurationElement;
class DashRepresentationElement;
class DashSegmentTemplateElement;
class DashSegmentTimelineElement;
class DashSegmentElement;
class DashSegmentBaseElement;
class DashDescriptorElement;

/// The class name that the refusal of a null pointer to T gives.
template <typename T>
inline constexpr const char* nullPointeeName = nullptr;
template <>
inline constexpr const char* nullPointeeName<TiXmlElement> = "TiXmlElement";
template <>
inline constexpr const char* nullPointeeName<DashMpdElement> = "DashMpdElement";
template <>
inline constexpr const char* nullPointeeName<DashPeriodElement> = "DashPeriodElement";
template <>
inline constexpr const char* nullPointeeName<DashAdaptationSetElement> = "DashAdaptationSetElement";
template <>
inline constexpr const char* nullPointeeName<DashContentProtectionElement> = "DashContentProtectionElement";
template <>
inline constexpr const char* nullPointeeName<DashCencContentProtectionElement> = "DashCencContentProtectionElement";
template <>
inline constexpr const char* nullPointeeName<DashAudioChannelConfigurationElement> =
    "DashAudioChannelConfigurationElement";
template <>
inline constexpr const char* nullPointeeName<DashRepresentationElement> = "DashRepresentationElement";
template <>
inline constexpr const char* nullPointeeName<DashSegmentTemplateElement> = "DashSegmentTemplateElement";
template <>
inline constexpr const char* nullPointeeName<DashSegmentTimelineElement> = "DashSegmentTimelineElement";
template <>
inline constexpr const char* nullPointeeName<DashSegmentElement> = "DashSegmentElement";
template <>
inline constexpr const char* nullPointeeName<DashSegmentBaseElement> = "DashSegmentBaseElement";
template <>
inline constexpr const char* nullPointeeName<DashDescriptorElement> = "DashDescriptorElement";

/// Logs at ERROR and throws YVException "NULL <name> pointer passed".
[[noreturn]] void refuseNullPointer(const char* name);

template <typename ElementPtr>
class DashAdapter {
public:
    DashAdapter() = default;

    virtual ElementPtr adaptToModel(const TiXmlElement& xml) = 0;
    virtual std::shared_ptr<TiXmlElement> adaptToXmlElement(ElementPtr element) = 0;

    virtual ~DashAdapter() = default;

protected:
    /// The object that a converter reads into or writes from. The message is built only on refusal,
    /// so a pointer that is set costs one test.
    template <typename T>
    static T& nonNull(const std::shared_ptr<T>& pointer) {
        static_assert(nullPointeeName<T> != nullptr, "name the class in nullPointeeName");
        if (!pointer) refuseNullPointer(nullPointeeName<T>);
        return *pointer;
    }
};

}  // namespace yv::core::media::playlist::dash
