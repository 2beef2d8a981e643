#pragma once

/// Conversions between native text and Java strings.
///
/// Text that goes to Java may hold anything: UTF-8 with four-byte sequences, the modified UTF-8
/// that Java hands out, or bytes that are no UTF-8 at all. It is decoded to UTF-16 (each invalid
/// piece becoming U+FFFD) and made with NewString, which accepts every sequence of code units,
/// unlike NewStringUTF. Text that came from Java decodes back to exactly the same string.
/// Stateless; each call uses the environment of the calling thread.

#include <jni.h>

#include <string>

#include "JNILocalRef.h"
#include "JNIPendingException.h"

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

    static JNILocalRef<jstring> makeJstring(JNIEnv* env, const std::string& text) {
        const std::u16string units = toUtf16(text);
        static_assert(sizeof(jchar) == sizeof(char16_t), "jchar holds one UTF-16 code unit");
        jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        if (!result) throw JNIPendingException();
        return JNILocalRef<jstring>(env, result);
    }

    /// The text that Java hands back for the string that makeJstring makes of this text.
    static std::string javaForm(const std::string& text) { return toModifiedUtf8(toUtf16(text)); }

    static std::u16string toUtf16(const std::string& text) {
        std::u16string units;
        units.reserve(text.size());
        const size_t size = text.size();
        size_t i = 0;
        while (i < size) {
            const unsigned lead = static_cast<unsigned char>(text[i]);
            if (lead < 0x80) {
                units.push_back(static_cast<char16_t>(lead));
                ++i;
                continue;
            }
            size_t length = 0;
            unsigned low = 0x80;
            unsigned high = 0xBF;
            unsigned codePoint = 0;
            if (lead == 0xC0) {
                // Modified UTF-8 writes U+0000 as C0 80; any other C0 sequence is overlong.
                length = 2;
                high = 0x80;
            } else if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                codePoint = lead & 0x1F;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                // ED A0..BF are surrogates, which modified UTF-8 writes one by one; they pass as code units.
                length = 3;
                codePoint = lead & 0x0F;
                if (lead == 0xE0) low = 0xA0;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                codePoint = lead & 0x07;
                if (lead == 0xF0) low = 0x90;
                if (lead == 0xF4) high = 0x8F;
            }
            size_t taken = 1;
            bool valid = length > 0;
            while (valid && taken < length) {
                if (i + taken >= size) {
                    valid = false;
                    break;
                }
                const unsigned next = static_cast<unsigned char>(text[i + taken]);
                const unsigned from = taken == 1 ? low : 0x80;
                const unsigned to = taken == 1 ? high : 0xBF;
                if (next < from || next > to) {
                    valid = false;
                    break;
                }
                codePoint = (codePoint << 6) | (next & 0x3F);
                ++taken;
            }
            if (!valid) {
                units.push_back(kReplacement);
                i += taken;
                continue;
            }
            if (codePoint >= 0x10000) {
                codePoint -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(codePoint));
            }
            i += taken;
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

private:
    static constexpr char16_t kReplacement = 0xFFFD;
};
