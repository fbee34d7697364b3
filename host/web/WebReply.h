#pragma once

#include "host/web/MeasurementCsvStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MHD_Connection;

namespace web {

// One answer of the server, built by the routes and queued on the
// connection: a body in memory, a shared picture, part of an open file or
// a CSV table made while it is sent.
struct WebReply {
    int status = 200;
    std::string type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> shared;  // sent in place of body, not copied
    int fd = -1;                                // owned; length bytes from offset
    std::uint64_t offset = 0, length = 0;
    std::unique_ptr<MeasurementCsvStream> csv;

    WebReply() = default;
    WebReply(WebReply&& other) noexcept;
    WebReply& operator=(WebReply&& other) noexcept;
    ~WebReply();

    // {"error": message}.
    static WebReply Error(int status, const std::string& message);
    static WebReply Json(std::string body);
    WebReply& Header(std::string name, std::string value);

    // False when the library could not take it (the connection is then
    // closed).
    bool Queue(MHD_Connection* connection);
};

}  // namespace web
