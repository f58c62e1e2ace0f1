/*
 * Turns a line of text into numbered fields that stay stored until the next text arrives.
 * Splitting happens only when text is written, so a separator must be set before the text it is
 * meant for.
 */
#include "navcomputer/navdata/field_parser.h"

#include "platform/runtime/errors.h"

namespace nc {

void Parser::Text(std::string_view text) {
    text_ = std::string(text);
    count_ = 0;
    std::vector<std::string> fields{text_};
    if (!text_.empty()) {
        if (!separator_) {
            count_ = 1;
            fields.push_back(text_);
        } else {
            // Positions and the count are 16-bit in the stored form: a
            // separator past that range overflows.
            std::size_t start = 0;
            // The end of the text acts as a last separator. "A,,B" gives "A" from 0 to 1, drops
            // the empty piece at 2, gives "B" from 3 to 4, then stops at start 5 with a count of
            // 2.
            while (start <= text_.size()) {
                std::size_t end = text_.find(*separator_, start);
                if (end == std::string::npos) end = text_.size();  // the appended separator
                if (end > 32766) rt::raise_overflow();
                if (end > start) {
                    ++count_;
                    fields.push_back(text_.substr(start, end - start));
                }
                start = end + 1;
            }
        }
    }
    fields_ = std::move(fields);
}

void Parser::Parse(std::string_view separator) {
    if (separator.empty())
        separator_.reset();
    else
        separator_ = separator.front();
}

std::string Parser::Parse() const { return separator_ ? std::string(1, *separator_) : std::string(); }

const std::string& Parser::Field(std::int16_t index) const {
    // The list holds count_ + 1 entries, so an index equal to count_ is still in range.
    if (!fields_ || index < 0 || index > count_) rt::raise_subscript();
    return (*fields_)[static_cast<std::size_t>(index)];
}

}  // namespace nc
