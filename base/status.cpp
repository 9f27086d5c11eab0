#include "base/status.h"

#include <cstring>
#include <utility>

namespace vantor {

Status Status::FromErrno(Kind what, std::string path, int error) {
    Status s;
    s.What = what;
    s.Path = std::move(path);
    s.Error = error;
    s.Reason = std::strerror(error);
    return s;
}

Status Status::Failure(Kind what, std::string path, std::string reason) {
    Status s;
    s.What = what;
    s.Path = std::move(path);
    s.Reason = std::move(reason);
    return s;
}

} // namespace vantor
