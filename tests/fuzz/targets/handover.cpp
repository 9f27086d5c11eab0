// Any hand-off file, as a later start leaves it for the running editor: the path in it is
// taken whole or not at all (never cut, never through a link, never waiting on a pipe), a
// path taken is what the file holds byte for byte, and the file is gone once read. A path
// taken is then opened, or the user is told why it was not.
//
// The first byte chooses: bits 0-1 what stands at the hand-off file's name (the file itself,
// a link to it, a pipe, a directory); bit 2 whether the rest names a file in a directory of
// the run's own (and is opened) or is the file's bytes as they are (and is only read); bit 3
// whether that named file exists beforehand.
#include "tests/fuzz/fuzz_targets.h"

#include "app/app.h"
#include "app/app_internal.h"
#include "app/main_window.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/paths.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::fuzz {

namespace {

namespace fs = std::filesystem;

enum HandoffKind { kRegular = 0, kLink = 1, kPipe = 2, kDirectory = 3 };

const char kProgram[] = "N10 G01 X1.5\nN20 M30\n";

// What a running editor may take: a whole absolute path of one string.
bool Acceptable(const std::string &path) {
    return !path.empty() && path.size() <= PATH_MAX - 1 && path[0] == '/' &&
           path.find('\0') == std::string::npos;
}

bool Exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Puts at the hand-off file's name what the first byte asked for; the bytes of a regular
// file (or of the file a link points at) are `bytes`.
void MakeHandoff(HandoffKind kind, const std::string &handoff, const std::string &target,
                 const std::string &bytes) {
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    switch (kind) {
    case kRegular:
        WriteBytes(handoff, data, bytes.size());
        break;
    case kLink:
        WriteBytes(target, data, bytes.size());
        ::symlink(target.c_str(), handoff.c_str());
        break;
    case kPipe:
        ::mkfifo(handoff.c_str(), 0600);
        break;
    case kDirectory:
        ::mkdir(handoff.c_str(), 0700);
        break;
    }
}

// A path opened: the file open is the one named, with its rows; not opened: a message
// naming it was shown.
bool OpenedOrTold(const HeadlessPlatform &ui, const std::string &path, bool madeBefore) {
    if (!ui.FileDialogs().empty())
        return false; // a handed-over file is opened without a dialog
    if (!Store.FileOpen) {
        for (const ShownMessageBox &box : ui.MessageBoxes())
            if (box.text.find(path) != std::string::npos)
                return true;
        return false;
    }
    if (Store.CurrentFile != path)
        return false;
    if (!madeBefore)
        return Store.LastRow == 0;
    bool first = ReadRowText(0).Text == "N10 G01 X1.5";
    return first && ReadRowText(1).Text == "N20 M30" && Store.LastRow == 2;
}

} // namespace

int FuzzHandover(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto kind = static_cast<HandoffKind>(data[0] & 3);
    const bool named = (data[0] & 4) != 0;
    const bool makeBefore = (data[0] & 8) != 0;
    std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);

    const std::string dir = ScratchDir();
    const std::string handed = JoinPath(dir, "handed");
    const std::string handoff = JoinPath(dir, "newnm.fil"), target = JoinPath(dir, "target");
    std::error_code ec;
    fs::remove_all(handed, ec);
    fs::remove_all(handoff, ec);
    fs::remove(target, ec);
    ::mkdir(handed.c_str(), 0700);

    // A name in the run's own directory never climbs out of it.
    const std::string bytes = named ? handed + "/" + rest : rest;
    const bool opens = named && rest.find("..") == std::string::npos;
    if (opens && makeBefore && Acceptable(bytes))
        WriteBytes(bytes, reinterpret_cast<const std::uint8_t *>(kProgram), sizeof kProgram - 1);
    struct stat made;
    const bool madeBefore = opens && ::stat(bytes.c_str(), &made) == 0 && S_ISREG(made.st_mode);

    HeadlessPlatform ui;
    StartWindow(ui);
    MakeHandoff(kind, handoff, target, bytes);
    int broken = 0;
    {
        BusyScope outer; // the path taken opens when this scope ends, as after a message
        MainWndProc(kMainWindow, WM_HANDOFF_FILE, 0, 0);
        const bool taken = !App.HandedOverPath.empty();
        if (ui.HandoffAnswers() != std::vector<bool>{taken})
            broken = 1; // the later start hears once, and hears the truth
        if (taken != (kind == kRegular && Acceptable(bytes)))
            broken = 1;
        if (taken && App.HandedOverPath != bytes)
            broken = 1;
        // The file read is removed, taken or not; a link is not followed to remove its file.
        if ((kind == kRegular && Exists(handoff)) || (kind == kLink && ReadBytes(target) != bytes))
            broken = 1;
        if (!opens)
            MutableApp.HandedOverPath.clear();
    }
    if (!broken && opens && ui.HandoffAnswers() == std::vector<bool>{true} &&
        !OpenedOrTold(ui, bytes, madeBefore))
        broken = 1;
    EndWindow();
    fs::remove_all(handed, ec);
    fs::remove_all(handoff, ec);
    fs::remove(target, ec);
    return broken;
}

} // namespace vantor::fuzz
