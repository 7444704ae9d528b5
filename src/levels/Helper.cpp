/*
 * Converts bool, integer, text and integer-list fields to and from XML elements, and enciphers
 * whole texts under one key text held for the process. Encrypt applies Triple DES and then Base64;
 * Decrypt undoes the two in reverse order and turns either failure into a FormatError. Both ask
 * hash() for the key text on each call, so SetHash affects the texts handled after it, and a text
 * must be read under the key text it was written with.
 */
#include "levels/Helper.h"

#include "platform/Codecs.h"
#include "platform/Settings.h"

namespace {
std::string& KeyText() {
    static std::string text;
    return text;
}

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

[[noreturn]] void BadValue(const XmlElement& element, std::string_view expected) {
    throw Helper::FormatError("<" + element.name + "> holds '" + element.text + "', not " +
                              std::string(expected));
}

int32_t ParseInt(const XmlElement& element) {
    std::string_view text = Trim(element.text);
    // from_chars takes a leading minus but not a plus, so the plus is dropped first: "+12" gives
    // 12.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so end must reach the end of the
    // text: "12x" converts 12 but is refused. A number beyond 32 bits is refused through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        BadValue(element, "a 32-bit integer");
    }
    return value;
}
}  // namespace

const std::string& Helper::hash() {
    std::string& text = KeyText();
    if (text.empty())
        text = Settings::Load(Settings::DefaultFile()).saveKeyText;
    return text;
}

void Helper::SetHash(std::string keyText) {
    KeyText() = std::move(keyText);
}

std::string Helper::Encrypt(std::string_view input) {
    return Codecs::Base64Encode(Codecs::TripleDesEncrypt(input, Codecs::Md5(hash())));
}

std::string Helper::Decrypt(std::string_view input) {
    const std::optional<std::string> cipher = Codecs::Base64Decode(input);
    if (!cipher)
        throw FormatError("not Base64 text");
    std::optional<std::string> plain = Codecs::TripleDesDecrypt(*cipher, Codecs::Md5(hash()));
    if (!plain)
        throw FormatError("cannot be deciphered with this key text (bad length or padding)");
    return std::move(*plain);
}

void Helper::WriteValue(XmlElement& parent, std::string_view name, bool value) {
    parent.Add(std::string(name), value ? "true" : "false");
}

void Helper::WriteValue(XmlElement& parent, std::string_view name, int32_t value) {
    parent.Add(std::string(name), std::to_string(value));
}

void Helper::WriteValue(XmlElement& parent, std::string_view name,
                        const std::optional<std::string>& value) {
    if (value)
        parent.Add(std::string(name), *value);
}

void Helper::WriteValue(XmlElement& parent, std::string_view name,
                        const std::vector<int32_t>& value) {
    XmlElement& list = parent.Add(std::string(name));
    for (int32_t item : value)
        list.Add("int", std::to_string(item));
}

void Helper::ReadValue(const XmlElement& element, bool& value) {
    const std::string_view text = Trim(element.text);
    if (text == "true" || text == "1") {
        value = true;
    } else if (text == "false" || text == "0") {
        value = false;
    } else {
        BadValue(element, "true or false");
    }
}

void Helper::ReadValue(const XmlElement& element, int32_t& value) {
    value = ParseInt(element);
}

void Helper::ReadValue(const XmlElement& element, std::optional<std::string>& value) {
    // The text is taken untrimmed, unlike numbers and booleans. An empty element gives an empty
    // string, not none.
    value = element.text;
}

void Helper::ReadValue(const XmlElement& element, std::vector<int32_t>& value) {
    // ReadFields calls this for each matching element, so a repeated list must replace the earlier
    // one instead of growing it.
    value.clear();
    for (const XmlElement& child : element.children) {
        if (child.name == "int")
            value.push_back(ParseInt(child));
    }
}
