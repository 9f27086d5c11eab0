// Helpers shared by the search's own files; nothing outside search/ includes this.
#pragma once

#include "platform/platform.h"
#include "search/search.h"
#include "view/view.h"

namespace vantor {
// The one friend of the folder's state: its sources write it as MutableSearch; every other
// folder reads it read-only as Search.
namespace search_detail {
struct Owner {
    static constexpr SearchState &Search = OwnedState<SearchState, Owner>::state_;
};
} // namespace search_detail
inline constexpr SearchState &MutableSearch = search_detail::Owner::Search;
} // namespace vantor

namespace vantor::search_detail {

// The wait cursor while rows are searched, off while the user is asked; never left on.
class WaitCursor {
  public:
    WaitCursor() = default;
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    ~WaitCursor() { Off(); }
    void On() {
        if (!on_)
            kept_ = BeginWaitCursor(), on_ = true;
    }
    void Off() {
        if (on_)
            EndWaitCursor(kept_), on_ = false;
    }

  private:
    bool on_ = false;
    CursorKind kept_ = CursorKind::IBeam;
};

// Runs a step dialog (Find 1400 or Replace 1200) and leaves the user's choice in
// SearchAction; a dialog closed without its buttons, or one that cannot be shown, ends the
// search as "Done" does.
void AskStep(int resourceId);

} // namespace vantor::search_detail
