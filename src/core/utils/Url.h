#pragma once

/// A URI value: made from text or composed component by component, it hands out its decoded
/// components and a text rebuilt from them, `str()`. What is fetched, and what stored items are keyed
/// by, is `reference()` instead: the text as written, changed only where RFC 3986 counts two texts as
/// one URI, since `str()` decodes reserved characters and rewrites queries, which names other resources.
///
/// The text is parsed on the first reader call and rebuilt from the components at the first `str()`
/// after a change; so even the const calls write the cached state, and a `Url` is used by one thread at
/// a time, unless it was parsed and built (a first `str()`) before being shared, after which its const
/// calls only read. Components hold decoded text; only building escapes.
///
/// Bad input is reported only by `parse_error` (a text or a setter's argument) and `build_error`
/// (components that make no URL text); the class never logs. A failed parse leaves the object as it
/// was, so every reader of a bad text throws again; a failed setter changes no component; a failed
/// build keeps the previous text.

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace yv::core::utils {

class Url {
public:
    using Ptr = std::shared_ptr<Url>;

    /// One query entry, key and value decoded.
    class KeyVal {
    public:
        KeyVal(const std::string& key, const std::string& val);
        KeyVal(const KeyVal& other);
        /// Leaves both texts of the source empty.
        KeyVal(KeyVal&& other) noexcept;
        KeyVal& operator=(const KeyVal& other);
        ~KeyVal();

        const std::string& key() const { return key_; }
        const std::string& val() const { return val_; }

    private:
        std::string key_;
        std::string val_;
    };

    class parse_error : public std::invalid_argument {
    public:
        explicit parse_error(const std::string& message);
    };

    class build_error : public std::runtime_error {
    public:
        explicit build_error(const std::string& message);
    };

    /// The empty URL; nothing to parse, `str()` is "".
    Url();
    /// Keeps the text unexamined; the first reader parses it and throws if it is bad.
    Url(const std::string& text);
    ~Url();

    const std::string& scheme() const;
    const std::string& user_info() const;
    const std::string& host() const;
    const std::string& port() const;
    const std::string& path() const;
    const std::vector<KeyVal>& query() const;
    const std::string& fragment() const;

    /// The text from the components, escaped; built again only after a change.
    std::string str() const;
    /// The text that the URL was made from (or else `str()`) with only the equivalences of RFC 3986
    /// section 6.2.2 applied: scheme and host in lower case, escapes in upper case, escaped unreserved
    /// characters decoded, dot segments removed; and every byte that may not stand where it is (a
    /// blank, a non-ASCII byte) escaped as RFC 3987 maps an IRI to a URI. A reserved character and its
    /// escape stay apart, "+" stays "+", and the query keeps its order, separators, empty values and a
    /// trailing "?". Throws `parse_error` for a "%" without two hexadecimal digits after it, and what
    /// `str()` throws for a URL composed by setters.
    std::string reference() const;
    /// What an HTTP request line carries: the path of `reference()` ("/" when empty), then "?" and the
    /// query when it has a "?"; never user information or fragment.
    std::string request_target() const;

    /// Each setter tests its argument before anything else, throwing `parse_error` for a bad one,
    /// then parses the URL's own text if that is still pending. An unchanged value changes nothing.
    Url& scheme(const std::string& scheme);
    Url& user_info(const std::string& userInfo);
    /// Version 0, 4 or 6 takes the kind of host from the text; any other is an IPvFuture version.
    Url& host(const std::string& host, unsigned char version);
    /// The scheme's default port ("80" for http, "443" for https) is stored as no port.
    Url& port(const std::string& port);
    /// Stores the path after removing dot segments.
    Url& path(const std::string& path);
    Url& fragment(const std::string& fragment);

    /// Empties the URL, as `Url()` makes it.
    Url& clear();

    void lazy_parse() const;
    void parse_url() const;
    void build_url() const;

    /// Writes a diagnostic form with the decoded components, such as
    /// "Url:{url(http://h/p) scheme(http) host(h) IPv(0) path(/p)}".
    std::ostream& output(std::ostream& stream) const;

    /// Takes over the other URL's text and components, as far as they are current there.
    void assign(const Url& other);
    /// As the copying form; the texts and entries taken are left empty in `other`.
    void assign(Url&& other);

private:
    void resetComponents() const;
    void writePath(std::ostream& stream) const;
    void writeQuery(std::ostream& stream) const;
    Url& replace(std::string& component, std::string value);

    mutable std::string scheme_;
    mutable std::string user_info_;
    mutable std::string host_;
    mutable std::string port_;
    mutable std::string path_;
    mutable std::vector<KeyVal> query_;
    mutable std::string fragment_;
    mutable std::string url_;
    /// The text the URL was made from, while no setter has changed a component since.
    std::string source_;
    bool has_source_;
    mutable bool parsed_;
    mutable bool built_;
    /// -1 no host, 0 registered name, 4 IPv4, 6 IPv6, any other value an IPvFuture version.
    mutable std::int8_t ip_v_;
};

/// Writes one entry in the diagnostic form "<key(k) val(v)> ".
std::ostream& operator<<(std::ostream& stream, const Url::KeyVal& entry);

}  // namespace yv::core::utils
