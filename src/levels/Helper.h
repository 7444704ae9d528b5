#pragma once
// Turns records into stored text and back: XML of the record's fields, enciphered with two-key
// Triple DES (ECB, PKCS#7) under the MD5 digest of the key text, in Base64.
//
// A record type T is serializable when it has `static constexpr std::string_view kXmlName` and
// `template <class Self, class Field> static void Fields(Self&, Field&&)` calling
// field(name, member) for each field in stored order. Members may be bool, int32_t,
// std::optional<std::string> (left out when none), std::vector<int32_t> (one <int> per item) and
// std::vector of another record (one <kXmlName> element per item).

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Xml.h"

class Helper {
public:
    // A stored text that is not Base64, cannot be deciphered, or is not the expected record.
    class FormatError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // --- key text
    // The cipher's key text. Unless SetHash was called, it is read from the settings file on first
    // use (throws SettingsError when that file is missing or wrong).
    static const std::string& hash();
    static void SetHash(std::string keyText);

    // --- records
    template <class T>
    static std::string Serialize(const T& toSerialize);
    // A new T built by its constructor, with the fields found in the text. Elements match by
    // name; unknown ones are skipped and missing ones leave the constructed value.
    // Throws FormatError.
    template <class T>
    static T Deserialize(std::string_view toDeserialize);

    // --- cipher
    static std::string Encrypt(std::string_view input);
    // Throws FormatError.
    static std::string Decrypt(std::string_view input);

private:
    template <class T>
    static void WriteFields(XmlElement& element, const T& record);
    template <class T>
    static void ReadFields(const XmlElement& element, T& record);

    static void WriteValue(XmlElement& parent, std::string_view name, bool value);
    static void WriteValue(XmlElement& parent, std::string_view name, int32_t value);
    static void WriteValue(XmlElement& parent, std::string_view name,
                           const std::optional<std::string>& value);
    static void WriteValue(XmlElement& parent, std::string_view name,
                           const std::vector<int32_t>& value);
    template <class R>
    static void WriteValue(XmlElement& parent, std::string_view name, const std::vector<R>& value);

    static void ReadValue(const XmlElement& element, bool& value);
    static void ReadValue(const XmlElement& element, int32_t& value);
    static void ReadValue(const XmlElement& element, std::optional<std::string>& value);
    static void ReadValue(const XmlElement& element, std::vector<int32_t>& value);
    template <class R>
    static void ReadValue(const XmlElement& element, std::vector<R>& value);
};

// ---------------------------------------------------------------------------------------------
// Template definitions.

template <class T>
std::string Helper::Serialize(const T& toSerialize) {
    XmlElement root{std::string(T::kXmlName), {}, {}};
    WriteFields(root, toSerialize);
    return Xml::WriteRecord(root);
}

template <class T>
T Helper::Deserialize(std::string_view toDeserialize) {
    XmlElement root;
    try {
        root = Xml::ReadRecord(toDeserialize);
    } catch (const XmlError& e) {
        throw FormatError(std::string("not an XML document: ") + e.what());
    }
    if (root.name != T::kXmlName) {
        throw FormatError("the document holds <" + root.name + ">, not <" +
                          std::string(T::kXmlName) + ">");
    }
    T record{};
    ReadFields(root, record);
    return record;
}

template <class T>
void Helper::WriteFields(XmlElement& element, const T& record) {
    T::Fields(record,
              [&](std::string_view name, const auto& value) { WriteValue(element, name, value); });
}

template <class T>
void Helper::ReadFields(const XmlElement& element, T& record) {
    // Document order, so that a repeated element behaves as a later assignment.
    for (const XmlElement& child : element.children) {
        T::Fields(record, [&](std::string_view name, auto& value) {
            if (child.name == name)
                ReadValue(child, value);
        });
    }
}

template <class R>
void Helper::WriteValue(XmlElement& parent, std::string_view name, const std::vector<R>& value) {
    XmlElement& list = parent.Add(std::string(name));
    for (const R& item : value)
        WriteFields(list.Add(std::string(R::kXmlName)), item);
}

template <class R>
void Helper::ReadValue(const XmlElement& element, std::vector<R>& value) {
    value.clear();
    for (const XmlElement& child : element.children) {
        if (child.name != R::kXmlName)
            continue;
        R item{};
        ReadFields(child, item);
        value.push_back(std::move(item));
    }
}
