/*
 * Sends generated texts through the readers, reference(), str(), output(), request_target() and
 * the setters of Url, and checks that the results agree with each other. Inputs produces the
 * texts, attempt() turns the outcome of a call into a comparable string, and exerciseText() holds
 * the rules that one text must meet. The parameterised test repeats this for a range of seeds, and
 * a last test does so around the length limit. As exerciseText() also draws from the generator, an
 * added or removed draw changes the inputs that follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/utils/Url.h"
#include "core/utils/UrlText.h"

using yv::core::utils::Url;
namespace urltext = yv::core::utils::urltext;

// Whatever bytes reach a Url, as text or through a setter, the outcome is a value, a parse_error or
// a build_error. Inputs come from a fixed-seed generator, so a failure reproduces.

namespace {

// With the eight seeds below this makes 48,000 texts.
constexpr int InputsPerSeed = 6000;

const char* const SeedUrls[] = {
    "HTTP://u1@MyHost:8080/a/./b/../c?x=1&y=a+b%20c;z#Frag%21",
    "http://[2001:DB8::0:1]:443/",
    "http://[vA.Some-Thing]/",
    "http://[::ffff:192.0.2.1]/a",
    "http://[1:2:3:4:5:6:7:8]:1/",
    "https://cdn.example.com/video/seg-1.m4s?token=abc%3D&exp=1",
    "video/seg.m4s?x=1",
    "//cdn/x",
    "file:///tmp/x",
    "mailto:a@b",
    "a:b:c",
    "http://1.2.3.4:65535/%C3%A9",
    "http://h/?=x&a=1&",
    "?a&b;c=d=e",
    "#frag/?",
    "http://u:p@h/%2E%2E/%2F/./..",
};

// Fragments that sit on a boundary, such as escapes cut short and the ports 65535 and 65536. "%00"
// is an escape in plain characters; a real zero byte can come from below(256) only.
const char* const Pieces[] = {
    "%",        "%2",   "%41",      "%zz",  "%2F", "%2E",   "%00",   "%FF",     "[",    "]",         "[::1]", "[v7.",
    "[vA.x]",   "::",   ":",        "@",    "/",   "//",    "/../",  "/./",     "?",    "#",         "&",     ";",
    "=",        "+",    " ",        "0",    "080", "65535", "65536", "1.2.3.4", "ffff", "::1.2.3.4", "1::",   "http:",
    "https://", "\x80", "\xC3\xA9", "\xFF", "\t",  "\\",    "v",     "V",       "9",
};

// These are arrays and not pointers so that sizeof gives their length; the users subtract 1 for
// the terminating zero.
const char CleanAlphabet[] = "abcfvAFV019-._~!$&'()*+,;=";
const char UrlAlphabet[] = "abcfvAFV019.:/?#[]@%&;=+-_~!$'()*,\" <>^{}|`";

// The only state is the random engine. Each draw advances it, so the seed and the order of calls
// together determine the texts.
class Inputs {
public:
    explicit Inputs(std::uint32_t seed) : random_(seed) {}

    std::string next() {
        // Of eight equal chances, one gives URL characters, one arbitrary bytes, three a text put
        // together by URL rules and three an edited seed URL.
        const std::size_t kind = below(8);
        if (kind == 0) return randomText(false);
        if (kind == 1) return randomText(true);
        if (kind < 5) return composed();
        return mutated();
    }

    std::string piece() { return Pieces[below(std::size(Pieces))]; }

    std::string randomText(bool anyByte) {
        std::string text;
        const std::size_t length = below(40);
        for (std::size_t i = 0; i < length; ++i)
            text += anyByte ? static_cast<char>(below(256)) : UrlAlphabet[below(sizeof UrlAlphabet - 1)];
        return text;
    }

    // Mostly characters that every component accepts, now and then a percent sequence or a stray byte.
    std::string token() {
        std::string text;
        for (std::size_t i = below(12); i > 0; --i) {
            // In 30 of 32 draws the character is a clean one, so that a text often gets past the
            // first checks and reaches deeper code.
            const std::size_t pick = below(32);
            if (pick == 0)
                text += piece();
            else if (pick == 1)
                text += "%" + std::string(1, "0123456789abcdefABCDEF"[below(22)]) + "0123456789abcdefABCDEF"[below(22)];
            else
                text += CleanAlphabet[below(sizeof CleanAlphabet - 1)];
        }
        return text;
    }

    // `bound` must not be 0, since the remainder would be undefined.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }

private:
    std::string hexGroup() {
        static const char hex[] = "0123456789abcdefABCDEF";
        std::string group;
        // The count is drawn once, from 0 to 5, so groups may be empty or one digit longer than
        // the four that IPv6 allows.
        for (std::size_t i = below(6); i > 0; --i) group += hex[below(sizeof hex - 1)];
        return group;
    }

    std::string host() {
        switch (below(5)) {
            case 0:
                return "h" + std::to_string(below(100));
            // Numbers run up to 299, so some go past the 255 that an IPv4 part can hold.
            case 1:
                return std::to_string(below(300)) + "." + std::to_string(below(300)) + "." +
                       std::to_string(below(300)) + "." + std::to_string(below(300));
            case 2: {
                std::string literal;
                // A separator precedes each of up to nine groups, which yields addresses with too
                // many groups or several "::" as well as valid ones.
                for (std::size_t i = below(10); i > 0; --i) literal += (below(3) == 0 ? "::" : ":") + hexGroup();
                if (below(3) == 0) literal += ":1.2.3." + std::to_string(below(300));
                return "[" + literal + "]";
            }
            case 3:
                // "g" is no hexadecimal digit, so that choice gives a malformed version.
                return "[v" + std::string(1, "04679aAfg"[below(9)]) + "." + token() + "]";
            default:
                return token();
        }
    }

    std::string composed() {
        std::string text;
        if (below(4) != 0) text += std::string(below(2) ? "http" : "HTTPS") + ":";
        if (below(4) != 0) {
            text += "//";
            if (below(4) == 0) text += (below(2) ? "u:p" : token()) + "@";
            text += host();
            // Ports go up to 69999 and so exceed 65535 now and then.
            if (below(3) == 0) text += ":" + std::to_string(below(70000));
        }
        // "/.." is a real parent segment only when the token after it is empty; otherwise it
        // begins a name such as "..abc".
        for (std::size_t i = below(5); i > 0; --i) text += (below(3) == 0 ? "/.." : "/") + token();
        if (below(2) == 0) text += "?" + token() + "=" + token() + "&" + token();
        if (below(3) == 0) text += "#" + token();
        return text;
    }

    std::string mutated() {
        std::string text = SeedUrls[below(std::size(SeedUrls))];
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            // The added 1 allows a position just behind the last character. insert and erase
            // accept it, but the replacement below has to test for it.
            const std::size_t at = below(text.size() + 1);
            switch (below(4)) {
                case 0:
                    text.insert(at, piece());
                    break;
                case 1:
                    text.erase(at, below(6));
                    break;
                case 2:
                    if (at < text.size()) text[at] = static_cast<char>(below(256));
                    break;
                default:
                    // substr returns a copy, so the string can be inserted into itself.
                    text.insert(at, text.substr(below(text.size() + 1), below(12)));
            }
        }
        return text;
    }

    std::mt19937 random_;
};

std::string printable(const std::string& text) {
    std::ostringstream stream;
    // Reading the bytes as unsigned keeps c >> 4 within 0 to 15 for bytes from 0x80 up.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F)
            stream << c;
        else
            stream << "\\x"
                   << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 0x0F];
    }
    return stream.str();
}

// Runs one call and returns the message of the URL exception it threw, or "" when it threw none.
// Any other exception is a failure of the test.
std::string attempt(const std::string& input, const char* call, const std::function<void()>& action) {
    try {
        action();
        return "";
    } catch (const Url::parse_error& error) {
        return std::string("parse_error: ") + error.what();
    } catch (const Url::build_error& error) {
        return std::string("build_error: ") + error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << call << " of '" << printable(input) << "' threw " << error.what();
    } catch (...) {
        ADD_FAILURE() << call << " of '" << printable(input) << "' threw something that is no std::exception";
    }
    // Not empty, so a caller that takes "" for success does not go on with a value that was never
    // set.
    return "unexpected";
}

void exerciseText(const std::string& text, Inputs& inputs) {
    // Constructed outside attempt(), because even a bad text is expected to raise nothing before
    // the first reader is called.
    const Url url(text);
    // host() is the first reader, and its outcome is the measure for the others: they must repeat
    // the same message and not return leftovers of a failed parse.
    const std::string failed = attempt(text, "host", [&] { url.host(); });
    const std::function<void()> readers[] = {
        [&] { url.scheme(); }, [&] { url.user_info(); }, [&] { url.port(); },
        [&] { url.path(); },   [&] { url.query(); },     [&] { url.fragment(); },
    };
    for (const auto& read : readers) {
        const std::string outcome = attempt(text, "a reader", read);
        // A bad text fails every reader alike; a good one only building can fail.
        if (!failed.empty()) {
            EXPECT_EQ(outcome, failed) << printable(text);
        } else {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the outcome begins with "parse_error".
            EXPECT_EQ(outcome.rfind("parse_error", 0), std::string::npos) << printable(text);
        }
    }

    // The reference also takes an IRI, which the readers refuse; what it gives is a URL whose own
    // reference it is, and a bad text that it refuses fails as the readers fail.
    std::string reference;
    const std::string referenceFailure = attempt(text, "reference", [&] { reference = url.reference(); });
    if (referenceFailure.empty()) {
        EXPECT_EQ(attempt(text, "host of the reference", [&] { Url(reference).host(); }), "") << printable(text);
        std::string again;
        EXPECT_EQ(attempt(text, "reference of the reference", [&] { again = Url(reference).reference(); }), "");
        // A reference must not change when it is taken again.
        EXPECT_EQ(again, reference) << printable(text);
        // Both ways to the request target must agree: directly from the Url, and cut out of its
        // reference.
        EXPECT_EQ(url.request_target(), urltext::requestTarget(reference)) << printable(text);
    } else {
        // What reference() refuses, the readers must refuse too. The reverse need not hold, as
        // with characters outside ASCII in a path.
        EXPECT_FALSE(failed.empty()) << printable(text) << " " << referenceFailure;
        // A malformed escape is named; any other failure is the text's own.
        if (referenceFailure.rfind("parse_error: Invalid percent encoding '", 0) != 0) {
            EXPECT_EQ(referenceFailure, failed) << printable(text);
        }
    }

    std::string built;
    const std::string buildFailure = attempt(text, "str", [&] { built = url.str(); });
    std::ostringstream diagnostic;
    // output() must fail exactly when str() fails and with the same message.
    EXPECT_EQ(attempt(text, "output", [&] { url.output(diagnostic); }), buildFailure) << printable(text);
    if (!failed.empty()) {
        EXPECT_EQ(buildFailure, failed) << printable(text);
    }

    if (buildFailure.empty()) {
        EXPECT_EQ(url.str(), built) << printable(text);
        if (!url.host().empty()) {
            // With a host the target is never empty, so front() has a character to return.
            EXPECT_EQ(url.request_target().front(), '/') << printable(text);
        }
        // The rebuilt text names the same item when read again. IPvFuture versions 0 and 4 are written
        // as plain hosts, which reads back differently, and building may exceed the parser's limit.
        const bool rereadable =
            built.size() <= 8000 && text.find("[v0.") == std::string::npos && text.find("[v4.") == std::string::npos;
        if (rereadable) {
            std::string again;
            EXPECT_EQ(attempt(built, "str", [&] { again = Url(built).str(); }), "") << printable(text);
            // What str() built is already in normal form, so reading and building it again must
            // reproduce it.
            EXPECT_EQ(again, built) << printable(text);
        }

        // What the downloader does with a manifest URL.
        Url chunk;
        // The outcome is not compared, since a refusal is allowed here; only an exception that is
        // not one of the two Url errors fails the test.
        attempt(text, "composing", [&] {
            chunk.scheme(url.scheme()).host(url.host(), 0).path(url.path());
            chunk.str();
        });
    }

    // A fresh Url, so the setter meets a text that has not been parsed yet.
    Url changed(text);
    const std::string argument = inputs.below(2) ? inputs.randomText(true) : inputs.piece();
    // Covers the whole range of the type, far beyond the 15 that one hexadecimal digit can write.
    const unsigned char version = static_cast<unsigned char>(inputs.below(256));
    const std::function<void()> setters[] = {
        [&] { changed.scheme(argument); },        [&] { changed.user_info(argument); },
        [&] { changed.host(argument, version); }, [&] { changed.host(argument, 0); },
        [&] { changed.port(argument); },          [&] { changed.path(argument); },
        [&] { changed.fragment(argument); },
    };
    // One setter is picked per text. Whether it accepts or refuses the argument, the calls after
    // it must still end in a value or a Url error.
    attempt(text, "a setter", setters[inputs.below(std::size(setters))]);
    attempt(text, "str after a setter", [&] { changed.str(); });
    attempt(text, "request_target after a setter", [&] { changed.request_target(); });
    std::ostringstream ignored;
    attempt(text, "output after a setter", [&] { changed.output(ignored); });
}

class UrlRobustness : public testing::TestWithParam<std::uint32_t> {};

}  // namespace

TEST_P(UrlRobustness, AnyInputGivesAValueOrAUrlError) {
    Inputs inputs(GetParam());
    // Stops after the first failing text, so the report is not buried under later ones.
    for (int i = 0; i < InputsPerSeed && !HasFailure(); ++i) exerciseText(inputs.next(), inputs);
}

// The end of Range is excluded, so the seeds are 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, UrlRobustness, testing::Range<std::uint32_t>(1, 9));

TEST(UrlRobustnessEdges, TextsAtAndAboveTheLengthLimit) {
    Inputs inputs(99);
    // Just below the limit, at it, just above it and far beyond it.
    for (std::size_t length : {7999u, 8000u, 8001u, 100000u}) {
        std::string text = "http://h/";
        while (text.size() < length) text += inputs.piece();
        // The last piece may overshoot, so the text is cut to the exact length, possibly in the
        // middle of an escape.
        text.resize(length);
        exerciseText(text, inputs);
    }
}
