#include "core/utils/Url.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "core/utils/UrlSyntax.h"
#include "core/utils/UrlText.h"

namespace yv::core::utils {

using namespace urlsyntax;

namespace {

constexpr std::size_t MaxUrlLength = 8000;
constexpr std::size_t MaxPathLength = 8000;
constexpr std::size_t MaxHostLength = 253;
constexpr std::size_t MaxUserInfoLength = 256;
constexpr std::size_t MaxFragmentLength = 256;

constexpr std::int8_t NoHost = -1;
constexpr std::int8_t RegisteredName = 0;
constexpr std::int8_t IPv4Host = 4;
constexpr std::int8_t IPv6Host = 6;

bool isDefaultPort(const std::string& scheme, const std::string& port) {
    return (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string decodedOrThrow(std::optional<std::string> decoded) {
    if (!decoded) throw Url::parse_error("Invalid percent encoding");
    return std::move(*decoded);
}

void checkArgument(bool valid, const char* message, const std::string& argument) {
    if (!valid) throw Url::parse_error(message + argument + "'");
}

// Cuts the query text into entries; "&" and ";" both end an entry, and an empty text has none.
std::vector<Url::KeyVal> parseQuery(std::string_view query, const std::string& url) {
    std::vector<Url::KeyVal> entries;
    if (query.empty()) return entries;
    for (std::size_t start = 0;;) {
        std::size_t keyEnd = std::min(query.find_first_of("=;&", start), query.size());
        std::string_view rawKey = query.substr(start, keyEnd - start);
        if (!satisfiesMask(rawKey, QueryPartMask))
            throw Url::parse_error("Query key " + quoted(rawKey) + " in " + quoted(url) + " is invalid");
        std::string key = decodedOrThrow(queryDecode(rawKey));
        std::string value;
        std::size_t entryEnd = keyEnd;
        if (keyEnd < query.size() && query[keyEnd] == '=') {
            entryEnd = std::min(query.find_first_of(";&", keyEnd + 1), query.size());
            std::string_view rawValue = query.substr(keyEnd + 1, entryEnd - keyEnd - 1);
            if (!satisfiesMask(rawValue, QueryPartMask))
                throw Url::parse_error("Query value " + quoted(rawValue) + " in " + quoted(url) + " is invalid");
            value = decodedOrThrow(queryDecode(rawValue));
        }
        entries.emplace_back(key, value);
        if (entryEnd >= query.size()) break;
        start = entryEnd + 1;
    }
    return entries;
}

}  // namespace

Url::KeyVal::KeyVal(const std::string& key, const std::string& val) : key_(key), val_(val) {}

Url::KeyVal::KeyVal(const KeyVal& other) = default;

Url::KeyVal::KeyVal(KeyVal&& other) noexcept : key_(std::move(other.key_)), val_(std::move(other.val_)) {
    other.key_.clear();
    other.val_.clear();
}

Url::KeyVal& Url::KeyVal::operator=(const KeyVal& other) = default;

Url::KeyVal::~KeyVal() = default;

Url::parse_error::parse_error(const std::string& message) : std::invalid_argument(message) {}

Url::build_error::build_error(const std::string& message) : std::runtime_error(message) {}

Url::Url() : has_source_(false), parsed_(true), built_(true), ip_v_(NoHost) {}

Url::Url(const std::string& text)
    : url_(text), source_(text), has_source_(true), parsed_(false), built_(false), ip_v_(NoHost) {}

Url::~Url() = default;

const std::string& Url::scheme() const {
    lazy_parse();
    return scheme_;
}

const std::string& Url::user_info() const {
    lazy_parse();
    return user_info_;
}

const std::string& Url::host() const {
    lazy_parse();
    return host_;
}

const std::string& Url::port() const {
    lazy_parse();
    return port_;
}

const std::string& Url::path() const {
    lazy_parse();
    return path_;
}

const std::vector<Url::KeyVal>& Url::query() const {
    lazy_parse();
    return query_;
}

const std::string& Url::fragment() const {
    lazy_parse();
    return fragment_;
}

void Url::lazy_parse() const {
    if (!parsed_) parse_url();
}

void Url::resetComponents() const {
    scheme_.clear();
    user_info_.clear();
    host_.clear();
    port_.clear();
    path_.clear();
    query_.clear();
    fragment_.clear();
    url_.clear();
    ip_v_ = NoHost;
    parsed_ = true;
    built_ = true;
}

Url& Url::clear() {
    resetComponents();
    source_.clear();
    has_source_ = false;
    return *this;
}

void Url::parse_url() const {
    const std::string& text = url_;
    if (text.empty()) {
        resetComponents();
        return;
    }
    if (text.size() > MaxUrlLength) throw parse_error("URI is longer than 8000 characters");
    const std::string_view t(text);
    const std::string inText = " in " + quoted(t);
    const std::string hostError = "Host address" + inText + " is invalid";

    std::string_view schemeText, userInfoText, hostText, portText, pathText, queryText, fragmentText;
    bool hasAuthority = false;
    std::int8_t ipVersion = NoHost;

    const std::size_t first = t.find_first_of(":/?#");
    if (first == std::string_view::npos) {
        if (!satisfiesMask(t, PathMask)) throw parse_error("Path " + quoted(t) + inText + " is invalid");
        pathText = t;
    } else {
        std::size_t pos = 0;
        if (t[first] == ':') {
            schemeText = t.substr(0, first);
            if (!isScheme(schemeText)) throw parse_error("Scheme" + inText + " is invalid");
            pos = first + 1;
        }
        if (t.substr(pos, 2) == "//") {
            hasAuthority = true;
            pos += 2;
            const std::size_t authorityEnd = std::min(t.find_first_of("/?#", pos), t.size());
            const std::size_t at = t.find('@', pos);
            if (at < authorityEnd) {
                userInfoText = t.substr(pos, at - pos);
                if (!satisfiesMask(userInfoText, UserInfoMask)) throw parse_error("User info" + inText + " is invalid");
                pos = at + 1;
            }
            if (pos < authorityEnd && t[pos] == '[') {
                const std::size_t close = t.find(']', pos + 1);
                if (close >= authorityEnd) throw parse_error("Missing ] in " + quoted(t));
                std::string_view literal = t.substr(pos + 1, close - pos - 1);
                if (!literal.empty() && literal.front() == 'v') {
                    auto version = ipvFutureVersion(literal);
                    if (!version) throw parse_error(hostError);
                    ipVersion = static_cast<std::int8_t>(*version);
                    hostText = literal.substr(3);
                } else {
                    if (!isIPv6Shape(literal)) throw parse_error(hostError);
                    ipVersion = IPv6Host;
                    hostText = literal;
                }
                pos = close + 1;
                // Only a port may follow the closing bracket.
                if (pos < authorityEnd && t[pos] != ':') throw parse_error(hostError);
            } else {
                const std::size_t hostEnd = std::min(t.find(':', pos), authorityEnd);
                hostText = t.substr(pos, hostEnd - pos);
                if (isIPv4Shape(hostText))
                    ipVersion = IPv4Host;
                else if (satisfiesMask(hostText, RegisteredNameMask))
                    ipVersion = RegisteredName;
                else
                    throw parse_error(hostError);
                pos = hostEnd;
            }
            if (pos < authorityEnd && t[pos] == ':') {
                portText = t.substr(pos + 1, authorityEnd - pos - 1);
                if (!isPort(portText)) throw parse_error("Port " + quoted(portText) + inText + " is invalid");
            }
            pos = authorityEnd;
        }
        const std::size_t pathEnd = std::min(t.find_first_of("?#", pos), t.size());
        pathText = t.substr(pos, pathEnd - pos);
        if (!satisfiesMask(pathText, PathMask)) throw parse_error("Path " + quoted(pathText) + inText + " is invalid");
        pos = pathEnd;
        if (pos < t.size() && t[pos] == '?') {
            const std::size_t queryEnd = std::min(t.find('#', pos + 1), t.size());
            queryText = t.substr(pos + 1, queryEnd - pos - 1);
            pos = queryEnd;
        }
        if (pos < t.size() && t[pos] == '#') {
            fragmentText = t.substr(pos + 1);
            if (!satisfiesMask(fragmentText, FragmentMask))
                throw parse_error("Fragment " + quoted(fragmentText) + inText + " is invalid");
        }
    }

    std::string scheme = lowerAscii(schemeText);
    std::string userInfo = decodedOrThrow(percentDecode(userInfoText));
    std::string host;
    if (hasAuthority) {
        host = decodedOrThrow(percentDecode(hostText));
        if (ipVersion == RegisteredName) {
            host = lowerAscii(host);
        } else if (ipVersion == IPv6Host) {
            auto canonical = canonicalIPv6(host);
            if (!canonical) throw parse_error("IPv6 [" + host + "] is invalid");
            host = std::move(*canonical);
        }
    }
    std::string path = removeDotSegments(decodedOrThrow(percentDecode(pathText)));
    std::vector<KeyVal> query = parseQuery(queryText, text);
    std::string fragment = decodedOrThrow(percentDecode(fragmentText));

    scheme_ = std::move(scheme);
    user_info_ = std::move(userInfo);
    host_ = std::move(host);
    port_ = std::string(portText);
    path_ = std::move(path);
    query_ = std::move(query);
    fragment_ = std::move(fragment);
    ip_v_ = ipVersion;
    parsed_ = true;
    built_ = false;
}

Url& Url::replace(std::string& component, std::string value) {
    if (component != value) {
        component = std::move(value);
        built_ = false;
        has_source_ = false;
    }
    return *this;
}

Url& Url::scheme(const std::string& scheme) {
    checkArgument(isScheme(scheme), "Invalid scheme '", scheme);
    lazy_parse();
    std::string lowered = lowerAscii(scheme);
    if (lowered == scheme_) return *this;
    scheme_ = std::move(lowered);
    if (isDefaultPort(scheme_, port_)) port_.clear();
    built_ = false;
    has_source_ = false;
    return *this;
}

Url& Url::user_info(const std::string& userInfo) {
    checkArgument(userInfo.size() <= MaxUserInfoLength, "User info is longer than 256 characters '", userInfo);
    lazy_parse();
    return replace(user_info_, userInfo);
}

Url& Url::host(const std::string& host, unsigned char version) {
    checkArgument(host.size() <= MaxHostLength, "Host is longer than 253 characters '", host);
    lazy_parse();
    std::string value;
    std::int8_t kind;
    if (host.empty()) {
        kind = NoHost;
    } else if (isIPv4Shape(host)) {
        checkArgument(isIPv4(host), "Invalid IPv4 address '", host);
        value = host;
        kind = IPv4Host;
    } else if (version == RegisteredName || version == IPv4Host || version == IPv6Host) {
        // Names such as "cafe.de" or "face" have the IPv6 shape; without a ":" a text is no IPv6 address.
        if (host.find(':') != std::string::npos && isIPv6Shape(host)) {
            auto canonical = canonicalIPv6(host);
            checkArgument(canonical.has_value(), "Invalid IPv6 address '", host);
            value = std::move(*canonical);
            kind = IPv6Host;
        } else {
            checkArgument(satisfiesMask(host, RegisteredNameMask), "Invalid host '", host);
            value = lowerAscii(host);
            kind = RegisteredName;
        }
    } else {
        checkArgument(isIPv6Shape(host), "Invalid IPvFuture address '", host);
        value = host;
        kind = static_cast<std::int8_t>(version);
    }
    if (value == host_ && kind == ip_v_) return *this;
    host_ = std::move(value);
    ip_v_ = kind;
    built_ = false;
    has_source_ = false;
    return *this;
}

Url& Url::port(const std::string& port) {
    checkArgument(isPort(port), "Invalid port '", port);
    lazy_parse();
    return replace(port_, isDefaultPort(scheme_, port) ? std::string() : port);
}

Url& Url::path(const std::string& path) {
    checkArgument(path.size() <= MaxPathLength, "Path is longer than 8000 characters '", path);
    lazy_parse();
    return replace(path_, removeDotSegments(path));
}

Url& Url::fragment(const std::string& fragment) {
    checkArgument(fragment.size() <= MaxFragmentLength, "Fragment is longer than 256 characters '", fragment);
    lazy_parse();
    return replace(fragment_, fragment);
}

void Url::writePath(std::ostream& stream) const {
    if (path_.empty()) return;
    if (!host_.empty() && path_.front() != '/') throw build_error("Path must start with '/' when host is not empty");
    stream << ComponentEscape{path_, PathEscapeMask};
}

void Url::writeQuery(std::ostream& stream) const {
    for (std::size_t i = 0; i < query_.size(); ++i) {
        const KeyVal& entry = query_[i];
        if (entry.key().empty())
            throw build_error(i == 0 ? "First query entry has no key" : "A query entry has no key");
        stream << (i == 0 ? '?' : '&') << QueryKeyEscape{entry.key()};
        if (!entry.val().empty()) stream << '=' << QueryValueEscape{entry.val()};
    }
}

void Url::build_url() const {
    lazy_parse();
    std::ostringstream stream;
    if (!scheme_.empty()) stream << scheme_ << ':';
    if (host_.empty()) {
        if (!user_info_.empty()) throw build_error("User info defined, but host is empty");
        if (!port_.empty()) throw build_error("Port defined, but host is empty");
        // Such a first segment would read back as a scheme.
        if (path_.substr(0, path_.find('/')).find(':') != std::string::npos)
            throw build_error("The first segment of the relative path can't contain ':'");
    } else {
        stream << "//";
        if (!user_info_.empty()) stream << ComponentEscape{user_info_, UserInfoEscapeMask} << '@';
        if (ip_v_ == RegisteredName || ip_v_ == IPv4Host) {
            stream << host_;
        } else if (ip_v_ == IPv6Host) {
            stream << '[' << host_ << ']';
        } else {
            stream << "[v" << std::hex << static_cast<unsigned>(static_cast<unsigned char>(ip_v_)) << std::dec << '.'
                   << host_ << ']';
        }
        if (!port_.empty() && !isDefaultPort(scheme_, port_)) stream << ':' << port_;
    }
    writePath(stream);
    writeQuery(stream);
    if (!fragment_.empty()) stream << '#' << ComponentEscape{fragment_, FragmentEscapeMask};
    url_ = stream.str();
    built_ = true;
}

std::string Url::str() const {
    if (!built_) build_url();
    return url_;
}

std::string Url::reference() const {
    const std::string text = has_source_ ? source_ : str();
    auto normalised = urltext::normalise(text);
    if (normalised.malformedEscape != std::string::npos) {
        // Named, since a reference with such an escape is refused where others are sent.
        throw parse_error("Invalid percent encoding '" + text.substr(normalised.malformedEscape, 3) + "' in '" + text +
                          "'");
    }
    try {
        // The text mapped to a URI must be one; an IRI (a text with non-ASCII bytes) becomes one here.
        Url(normalised.text).lazy_parse();
    } catch (const parse_error&) {
        // A text that is itself no URL reports what every other reader reports.
        lazy_parse();
        throw;
    }
    return std::move(normalised.text);
}

std::string Url::request_target() const {
    return urltext::requestTarget(reference());
}

std::ostream& Url::output(std::ostream& stream) const {
    str();
    stream << "Url:{url(" << url_ << ")";
    if (!scheme_.empty()) stream << " scheme(" << scheme_ << ")";
    if (!user_info_.empty()) stream << " user_info(" << user_info_ << ")";
    if (ip_v_ != NoHost) stream << " host(" << host_ << ") IPv(" << static_cast<int>(ip_v_) << ")";
    if (!port_.empty()) stream << " port(" << port_ << ")";
    if (!path_.empty()) stream << " path(" << path_ << ")";
    if (!query_.empty()) {
        std::ostringstream entries;
        for (const KeyVal& entry : query_) entries << entry;
        std::string text = entries.str();
        text.pop_back();
        stream << " query(" << text << ")";
    }
    if (!fragment_.empty()) stream << "fragment(" << fragment_ << ") ";
    return stream << "}";
}

void Url::assign(const Url& other) {
    if (&other == this) return;
    if (other.parsed_) {
        scheme_ = other.scheme_;
        user_info_ = other.user_info_;
        host_ = other.host_;
        ip_v_ = other.ip_v_;
        port_ = other.port_;
        path_ = other.path_;
        query_ = other.query_;
        fragment_ = other.fragment_;
    }
    if (!other.parsed_ || other.built_) url_ = other.url_;
    source_ = other.source_;
    has_source_ = other.has_source_;
    parsed_ = other.parsed_;
    built_ = other.built_;
}

void Url::assign(Url&& other) {
    if (&other == this) return;
    auto take = [](std::string& from) {
        std::string taken = std::move(from);
        from.clear();
        return taken;
    };
    if (other.parsed_) {
        scheme_ = take(other.scheme_);
        user_info_ = take(other.user_info_);
        host_ = take(other.host_);
        ip_v_ = other.ip_v_;
        port_ = take(other.port_);
        path_ = take(other.path_);
        query_ = std::move(other.query_);
        other.query_.clear();
        fragment_ = take(other.fragment_);
    }
    if (!other.parsed_ || other.built_) url_ = take(other.url_);
    source_ = take(other.source_);
    has_source_ = other.has_source_;
    parsed_ = other.parsed_;
    built_ = other.built_;
}

std::ostream& operator<<(std::ostream& stream, const Url::KeyVal& entry) {
    return stream << "<key(" << entry.key() << ") val(" << entry.val() << ")> ";
}

}  // namespace yv::core::utils
