#pragma once

/// Conversions between native text and Java strings.
///
/// Text that goes to Java may hold anything: UTF-8 with four-byte sequences, the modified UTF-8
/// that Java hands out, or bytes that are no UTF-8 at all. It is decoded to UTF-16 (each ill-formed
/// piece becoming U+FFFD, as everywhere in the library) and made with NewString, which accepts every
/// sequence of code units, unlike NewStringUTF. Text that came from Java decodes back to the same
/// string, except that a lone surrogate in it comes back as U+FFFD: Java is never handed one.
/// Text from Java that becomes a file name or a URL is read as UTF-8 instead, the form that the
/// file system and the network expect; other text keeps Java's form, which stored values have.
/// Stateless; each call uses the environment of the calling thread.

#include <jni.h>

#include <string>

#include "JNILocalRef.h"
#include "JNIPendingException.h"
#include "core/YVException.h"
#include "core/utils/Utf8Decoder.h"

class JNIStringUtils {
public:
    /// The modified UTF-8 form of the string; a null string gives the empty text.
    static std::string makeStringFromJstring(JNIEnv* env, jstring text) {
        if (!text) return std::string();
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) throw JNIPendingException();
        std::string result(chars);
        env->ReleaseStringUTFChars(text, chars);
        return result;
    }

    /// The UTF-8 form of a string that becomes a file name; a null string gives the empty text.
    /// Throws YVException for U+0000 or an unpaired surrogate, which no file name can hold.
    static std::string makeUtf8StringFromJstring(JNIEnv* env, jstring text) { return toUtf8(unitsOf(env, text)); }

    /// A string that becomes a URL: its UTF-8 form with every byte beyond ASCII percent-encoded, as
    /// an IRI is mapped to a URI (RFC 3987); everything else is left to the URL's own parsing.
    static std::string makeUrlFromJstring(JNIEnv* env, jstring text) {
        static const char hexDigits[] = "0123456789ABCDEF";
        std::string url;
        for (const char c : makeUtf8StringFromJstring(env, text)) {
            const unsigned byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                url.push_back(c);
            } else {
                url.push_back('%');
                url.push_back(hexDigits[byte >> 4]);
                url.push_back(hexDigits[byte & 0x0F]);
            }
        }
        return url;
    }

    static JNILocalRef<jstring> makeJstring(JNIEnv* env, const std::string& text) {
        const std::u16string units = toUtf16(text);
        static_assert(sizeof(jchar) == sizeof(char16_t), "jchar holds one UTF-16 code unit");
        jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        if (!result) throw JNIPendingException();
        return JNILocalRef<jstring>(env, result);
    }

    /// The text that Java hands back for the string that makeJstring makes of this text.
    static std::string javaForm(const std::string& text) { return toModifiedUtf8(toUtf16(text)); }

    /// UTF-16 of native text. Java's own forms, U+0000 as C0 80 and a surrogate pair written as two
    /// three-byte sequences, are read as Java means them, so that text from Java goes back unchanged;
    /// everything else goes through the library's UTF-8 decoder, so that a lone surrogate, written so
    /// or not, becomes U+FFFD like any other piece that is no character.
    static std::u16string toUtf16(const std::string& text) {
        std::u16string units;
        units.reserve(text.size());
        for (size_t at = 0; at < text.size();) {
            if (text.compare(at, 2, kJavaZero) == 0) {
                units.push_back(u'\0');
                at += 2;
            } else if (isJavaSurrogatePair(text, at)) {
                units.push_back(surrogateAt(text, at));
                units.push_back(surrogateAt(text, at + 3));
                at += 6;
            } else {
                const auto character = yv::core::utils::Utf8Decoder::decode(text, at);
                yv::core::utils::Utf8Decoder::appendUtf16(units, character.value);
                at += character.length;
            }
        }
        return units;
    }

    /// Java's modified UTF-8: U+0000 as C0 80, every code unit (a surrogate too) on its own.
    static std::string toModifiedUtf8(const std::u16string& units) {
        std::string text;
        text.reserve(units.size());
        for (const char16_t unit : units) {
            const unsigned value = unit;
            if (value != 0 && value < 0x80) {
                text.push_back(static_cast<char>(value));
            } else if (value < 0x800) {
                text.push_back(static_cast<char>(0xC0 | (value >> 6)));
                text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
            } else {
                text.push_back(static_cast<char>(0xE0 | (value >> 12)));
                text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
            }
        }
        return text;
    }

    /// UTF-8 of UTF-16 text; throws YVException for U+0000 or an unpaired surrogate.
    static std::string toUtf8(const std::u16string& units) {
        std::string text;
        text.reserve(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            unsigned value = units[i];
            if (value == 0) throw yv::core::YVException("A path or URL from Java holds the character U+0000");
            if (value >= 0xD800 && value <= 0xDFFF) {
                const bool paired =
                    value <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
                if (!paired) throw yv::core::YVException("A path or URL from Java holds an unpaired surrogate");
                value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00u);
            }
            if (value < 0x80) {
                text.push_back(static_cast<char>(value));
            } else if (value < 0x800) {
                text.push_back(static_cast<char>(0xC0 | (value >> 6)));
                text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
            } else if (value < 0x10000) {
                text.push_back(static_cast<char>(0xE0 | (value >> 12)));
                text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
            } else {
                text.push_back(static_cast<char>(0xF0 | (value >> 18)));
                text.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
            }
        }
        return text;
    }

private:
    static constexpr const char* kJavaZero = "\xC0\x80";

    // ED A0..AF xx is a high surrogate, ED B0..BF xx a low one.
    static bool isSurrogateAt(const std::string& text, size_t at, unsigned char low, unsigned char high) {
        if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xED) return false;
        const unsigned char second = static_cast<unsigned char>(text[at + 1]);
        const unsigned char third = static_cast<unsigned char>(text[at + 2]);
        return second >= low && second <= high && third >= 0x80 && third <= 0xBF;
    }

    static bool isJavaSurrogatePair(const std::string& text, size_t at) {
        return isSurrogateAt(text, at, 0xA0, 0xAF) && isSurrogateAt(text, at + 3, 0xB0, 0xBF);
    }

    static char16_t surrogateAt(const std::string& text, size_t at) {
        return static_cast<char16_t>(0xD000 | ((static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                                     (static_cast<unsigned char>(text[at + 2]) & 0x3F));
    }

    static std::u16string unitsOf(JNIEnv* env, jstring text) {
        if (!text) return std::u16string();
        std::u16string units(static_cast<size_t>(env->GetStringLength(text)), u'\0');
        static_assert(sizeof(jchar) == sizeof(char16_t), "jchar holds one UTF-16 code unit");
        env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
        JNIPendingException::throwIfPending(env);
        return units;
    }
};
