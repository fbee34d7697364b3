#pragma once

#include <string>
#include <string_view>

namespace web {

// The Content-Disposition of a download: a plain ASCII name for old
// clients and the whole UTF-8 name as filename* (RFC 6266, RFC 8187), so
// that any name arrives as it is and none can break the header.
class ContentDisposition {
public:
    static std::string Attachment(std::string_view utf8Name);
    // The name with everything but letters, digits and " .-_()" as "_".
    static std::string AsciiFallback(std::string_view utf8Name);
    // RFC 8187 value characters kept, every other byte as %XX.
    static std::string PercentEncoded(std::string_view utf8Name);
};

}  // namespace web
