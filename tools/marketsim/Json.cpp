/*
 * Turns bytes into a quoted JSON string and reads one flat JSON object into pairs of text. Writing
 * tests the whole input for UTF-8 first, and that one result decides how bytes from 0x80 up are
 * written. Reading is a single forward pass over a shared cursor: a helper moves it past what it
 * accepts, and the first mismatch ends the parse with nullopt, so a caller never gets part of the
 * members.
 */
#include "Json.h"

#include <charconv>
#include <cstdio>

namespace marketsim {

namespace {

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, which is below
        // 0x80, so the check after the loop refuses it.
        unsigned smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            smallest = 0x10000;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so equality already means it is cut
        // short: a lone C3 gives 0 + 1 >= 1.
        if (i + extra >= bytes.size()) return false;
        // The shifted mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 A9 the
        // code starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        unsigned code = lead & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

void appendEscaped(std::string& out, unsigned code) {
    switch (code) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (code < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", code);
        out += escape;
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else {  // a Latin-1 character as UTF-8
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Three bytes suffice because four hex digits give at most 0xFFFF. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class FlatJsonReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    FlatJsonReader(std::string_view text, bool literals) : text_(text), literals_(literals) {}

    std::optional<JsonMembers> object() {
        JsonMembers members;
        skip();
        if (!take('{')) return std::nullopt;
        skip();
        if (take('}')) return finish(members);
        for (;;) {
            // A key must follow each comma, so {"a":"1",} is refused here.
            std::optional<std::string> key = string();
            skip();
            if (!key || !take(':')) return std::nullopt;
            skip();
            // Only peeks at the quote, since string() must take it itself.
            const bool quoted = at_ < text_.size() && text_[at_] == '"';
            std::optional<std::string> value = quoted ? string() : literals_ ? literal() : std::nullopt;
            if (!value) return std::nullopt;
            // Repeated keys are all kept, in order; choosing between them is left to the caller.
            members.emplace_back(std::move(*key), std::move(*value));
            skip();
            if (take('}')) return finish(members);
            if (!take(',')) return std::nullopt;
            skip();
        }
    }

private:
    // Only whitespace may follow the closing brace: {} x gives nullopt.
    std::optional<JsonMembers> finish(JsonMembers& members) {
        skip();
        if (at_ != text_.size()) return std::nullopt;
        return std::move(members);
    }
    void skip() {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Keeps the characters as written, so 1.50 stays "1.50". An empty run, as in {"a":}, gives
    // nullopt.
    std::optional<std::string> literal() {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::string_view(",} \t\r\n").find(text_[at_]) == std::string_view::npos)
            ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and
            // refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    // Must precede from_chars, which reads through raw pointers up to first + 4.
                    if (at_ + 4 > text_.size()) return std::nullopt;
                    const char* first = text_.data() + at_;
                    const auto [ptr, ec] = std::from_chars(first, first + 4, code, 16);
                    // from_chars stops at the first character that is not a hex digit, so 12G4
                    // parses without error but ends early; the pointer check refuses it.
                    if (ec != std::errc() || ptr != first + 4) return std::nullopt;
                    at_ += 4;
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // The text ended before a closing quote.
        return std::nullopt;
    }

    std::string_view text_;
    bool literals_;
    std::size_t at_ = 0;
};

}  // namespace

std::string jsonString(std::string_view bytes) {
    // Judged once for the whole input: in C3 A9 FF the last byte makes all three Latin-1
    // characters of two bytes each.
    const bool utf8 = isUtf8(bytes);
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (utf8 && byte >= 0x80) {
            out += c;
        } else {
            appendEscaped(out, byte);
        }
    }
    out += '"';
    return out;
}

// A new reader for each call, because the cursor is never put back to the start.
std::optional<JsonMembers> flatJsonObject(std::string_view text, bool literals) {
    return FlatJsonReader(text, literals).object();
}

}  // namespace marketsim
