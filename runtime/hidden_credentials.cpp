// Hiding the passwords of an address: the authority's "user:password@" and the "passw" parameters.
#include "runtime/hidden_credentials.h"

#include "runtime/number_text.h"

namespace rt {
namespace {

constexpr std::string_view kMask = "***";
constexpr std::string_view kPasswordName = "passw";

bool EndsWord(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\''; }

// Whether a pair's name (up to its '='), "%XX"-decoded, is the password parameter's in any case.
bool IsPasswordName(std::string_view name) {
    std::string decoded;
    for (size_t i = 0; i < name.size() && decoded.size() <= kPasswordName.size(); ++i) {
        char c = name[i];
        if (c == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 && HexValue(name[i + 2]) >= 0) {
            c = static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
            i += 2;
        }
        decoded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return decoded == kPasswordName;
}

// The length of a pair's name when text at pos starts "name=", else npos.
size_t PairName(std::string_view text, size_t pos) {
    for (size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') return i > pos ? i - pos : std::string_view::npos;
        if (c == '&' || c == '?' || c == '#' || c == '/' || EndsWord(c)) break;
    }
    return std::string_view::npos;
}

// Where the password value starting at pos ends.
size_t ValueEnd(std::string_view text, size_t pos) {
    for (size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#' || EndsWord(c)) return i;
        if (c == '&' && PairName(text, i + 1) != std::string_view::npos) return i;
    }
    return text.size();
}

// text with the password of every "scheme://user:password@host" hidden. The authority runs to the
// first '/' or the word's end, and its user part to the last '@' in it, so that a password holding
// '@' or '?' is hidden whole.
std::string AuthorityHidden(std::string_view text) {
    std::string out;
    size_t done = 0;
    for (size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
        const size_t from = at + 3;
        size_t end = from;
        while (end < text.size() && text[end] != '/' && !EndsWord(text[end])) ++end;
        const std::string_view authority = text.substr(from, end - from);
        const size_t atSign = authority.rfind('@');
        const size_t colon = authority.find(':');
        if (atSign == std::string_view::npos || colon == std::string_view::npos || colon > atSign) continue;
        out.append(text.substr(done, from + colon + 1 - done)).append(kMask);
        done = from + atSign;
    }
    return out.append(text.substr(done));
}

}  // namespace

std::string CredentialsHidden(std::string_view address) {
    const std::string text = AuthorityHidden(address);
    std::string out;
    size_t done = 0;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const bool pairStart = pos == 0 || text[pos - 1] == '?' || text[pos - 1] == '&' || EndsWord(text[pos - 1]);
        const size_t nameLength = pairStart ? PairName(text, pos) : std::string_view::npos;
        if (nameLength == std::string_view::npos || !IsPasswordName(std::string_view(text).substr(pos, nameLength)))
            continue;
        const size_t value = pos + nameLength + 1;
        out.append(text, done, value - done).append(kMask);
        done = ValueEnd(text, value);
        pos = done - 1;  // the loop moves on to the value's end
    }
    return out.append(text, done);
}

}  // namespace rt
