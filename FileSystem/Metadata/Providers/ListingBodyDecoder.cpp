/*
 * Parses a listing body into a JSON document without the top-level "items" entry, for which no
 * nodes are built. The parser's events pass through a filter that drops that key with its whole
 * value and forwards the rest to the library's builder. An empty body gives no result; one that
 * does not parse comes back as a JSON string holding the raw text.
 */
#include "FileSystem/Metadata/Providers/ListingBodyDecoder.h"

namespace {

using Json = nlohmann::json;

// nlohmann's own document builder, handed every event but those of the skipped value.
class SkippingDocumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // With false the builder records a parse error instead of throwing, and decoded then falls
    // back to the raw text.
    explicit SkippingDocumentBuilder(Json& result) : m_builder(result, false) {}

    bool null() { return value() || m_builder.null(); }
    bool boolean(bool flag) { return value() || m_builder.boolean(flag); }
    bool number_integer(number_integer_t number) { return value() || m_builder.number_integer(number); }
    bool number_unsigned(number_unsigned_t number) { return value() || m_builder.number_unsigned(number); }
    bool number_float(number_float_t number, const string_t& text) { return value() || m_builder.number_float(number, text); }
    bool string(string_t& text) { return value() || m_builder.string(text); }
    bool binary(binary_t& bytes) { return value() || m_builder.binary(bytes); }

    // True from open() means the event was consumed and parsing goes on. Depth counts only
    // forwarded containers, so it matches what the builder has open.
    bool start_object(std::size_t elements) { return open() || (++m_depth, m_builder.start_object(elements)); }
    bool end_object() { return close() || (--m_depth, m_builder.end_object()); }
    bool start_array(std::size_t elements) { return open() || (++m_depth, m_builder.start_array(elements)); }
    bool end_array() { return close() || (--m_depth, m_builder.end_array()); }

    bool key(string_t& name)
    {
        if (m_skipped > 0)
            return true;
        // Depth 1 is directly inside the outermost object: in {"items":[1],"a":{"items":2}} the
        // first entry is dropped and the one inside "a" is kept.
        if (m_depth == 1 && name == "items") {
            m_skipNext = true;
            return true;
        }
        return m_builder.key(name);
    }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error)
    {
        return m_builder.parse_error(position, token, error);
    }
    bool is_errored() const { return m_builder.is_errored(); }

private:
    // A scalar that is (part of) the skipped value: consumed here.
    bool value()
    {
        if (m_skipped > 0)
            return true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        return false;
    }
    // An object or array that is (inside) the skipped value.
    bool open()
    {
        if (m_skipped > 0) {
            ++m_skipped;
            return true;
        }
        if (m_skipNext) {
            m_skipNext = false;
            // For the value [1,[2]] the count goes 1, 2, 1, 0, and the event after the last
            // bracket is forwarded again.
            m_skipped = 1;
            return true;
        }
        return false;
    }
    bool close()
    {
        if (m_skipped == 0)
            return false;
        --m_skipped;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    std::size_t m_depth = 0;    // objects and arrays open in the document
    bool m_skipNext = false;    // the next value is the skipped key's
    std::size_t m_skipped = 0;  // objects and arrays open inside the skipped value
};

}  // namespace

std::optional<nlohmann::json> ListingBodyDecoder::decoded(const std::string& data)
{
    if (data.empty())
        return std::nullopt;
    Json result;
    SkippingDocumentBuilder builder(result);
    if (!Json::sax_parse(data.begin(), data.end(), &builder) || builder.is_errored())
        return Json(data);
    return result;
}
