#include "jsontext.h"

namespace mediabridge {

std::string DumpJson(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace mediabridge
