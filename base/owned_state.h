// The state of one folder: every folder that links it reads it, only the owner writes it.
// Owner is a struct that only the owning folder's internal header defines; as the one friend
// it hands the writable object to that folder's sources. Reads and writes go straight to the
// object (no pointer between), so the hot paths pay nothing for the rule.
#pragma once

namespace vantor {

template <class T, class Owner> class OwnedState {
    friend Owner;
    static T state_; // defined in the owner's source: template <> T OwnedState<...>::state_{};

  public:
    static constexpr const T &State = state_;
};

} // namespace vantor
