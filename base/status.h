// What an operation that can fail gives back: nothing (it worked), or what failed, the file
// it concerns and why. Layers below app/ return it and never tell the user; app/ and the
// command-line runs turn it into the message the user sees.
#pragma once

#include <string>

namespace vantor {

struct Status {
    // What was being done when it failed. The caller picks its words from this, not from
    // the reason's text.
    enum class Kind {
        Ok,
        Open,     // a file could not be opened or made
        Read,     // could not be read
        Write,    // could not be written
        Refused,  // the operation was refused (its reason says why)
        ReadOnly, // opened, but only for reading
        NoFile,   // no file is loaded: nothing was done and there is nothing to tell
        Cancelled,
    };
    Kind What = Kind::Ok;
    std::string Path;   // the file concerned, when there is one
    std::string Reason; // the system's words for errno, or the operation's own
    int Error = 0;      // errno, when the failure came from the system

    bool ok() const { return What == Kind::Ok; }
    bool operator==(const Status &) const = default;
    explicit operator bool() const { return ok(); }

    static Status Ok() { return {}; }
    // A failure with errno's text as its reason.
    static Status FromErrno(Kind what, std::string path, int error);
    static Status Failure(Kind what, std::string path, std::string reason);
};

} // namespace vantor
