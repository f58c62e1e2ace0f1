#pragma once
// Splits one line of text into fields at a one-character separator (a
// comma unless set otherwise).  Empty pieces, from a separator at the start,
// at the end or two in a row, are dropped; blanks around a field stay part of
// it.  Field 0 is the whole text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Parser {
public:
    // Stores the text and splits it at the separator.
    void Text(std::string_view text);
    const std::string& Text() const noexcept { return text_; }

    // The separator becomes the first character of the value (none when the
    // value is empty); the stored text is not split again.
    void Parse(std::string_view separator);
    std::string Parse() const;

    // The field at the index, 0 being the whole text.  An index below 0 or
    // past NumberOfFields, or any index before the first Text write, raises
    // rt::RuntimeError 9 (subscript out of range).
    const std::string& Field(std::int16_t index) const;
    std::int16_t NumberOfFields() const noexcept { return count_; }

private:
    std::int16_t count_ = 0;
    std::optional<std::vector<std::string>> fields_;
    std::optional<char> separator_ = ',';
    std::string text_;
};

}  // namespace nc
