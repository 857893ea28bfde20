/*
 * Cuts the text to pin_box_read_limit UTF-16 units before converting it.
 */
#include "support/pin_text.h"

#include "support/utf.h"

namespace vl {

std::string pin_box_text(std::u16string_view box_text) {
    return utf16_to_utf8_lossy(box_text.substr(0, pin_box_read_limit));
}

}  // namespace vl
