// Runs part of a test as another local user, in a child process: where the tests run as
// root (as in CI), file permissions do not apply to them, and a second user is the only way
// to see what a user without rights sees.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantor {

// The unprivileged user the child becomes (nobody).
constexpr unsigned kOtherUid = 65534;
constexpr unsigned kOtherGid = 65534;

// Whether this process may become another user.
bool CanBecomeAnotherUser();
// Gives paths (each with everything under it) to the other user.
void GiveToOtherUser(const std::vector<std::string> &paths);
// Runs body in a forked child as the other user; the child's gtest failures are printed
// there. True when the body ran and had no failure.
bool RunAsOtherUser(const std::function<void()> &body);

} // namespace vantor
