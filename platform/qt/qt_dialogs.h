// The modal dialogs of the Qt platform: template dialogs, file dialogs, the help viewer and
// the channel between editor instances.
#pragma once

#include "platform/platform.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTextBrowser;
class QWidget;

namespace vantor {

// Runs a dialog built from its template; returns the end code, or -1 when it cannot be shown.
int RunTemplateDialog(QWidget *parent, const DialogTemplate &dialog, DialogProc proc,
                      void *userData);
// A modeless template dialog beside `parent`; it deletes itself when it ends.
DialogView *OpenModelessTemplateDialog(QWidget *parent, const DialogTemplate &dialog,
                                       DialogProc proc, void *userData);

FileDialogResult RunQtFileDialog(QWidget *parent, const FileDialogRequest &request);

// The glob pattern Qt matches for a filter pattern of the dialogs: letters of either case
// ("*.NC" shows part.nc too), and "*.*" for every name, with or without a dot.
QString CaseInsensitivePattern(const QString &pattern);

// The program's own help viewer on the help document shipped with the program.
class HelpViewer : public QDialog {
  public:
    explicit HelpViewer(QWidget *parent);
    // Shows the document at its contents, at a context number, or the page on using help.
    void Open(const QString &document, HelpTopic topic, int section);
    QTextBrowser *Browser() const { return browser_; }

  protected:
    void hideEvent(QHideEvent *event) override;

  private:
    QTextBrowser *browser_;
    QString document_;
};

// The document OpenHelp shows: helpFile when it is a help document of ours, else the one
// installed with the program (PREFIX/share/vantor), else one in help/ next to the
// executable, else the one built into it.
QString HelpDocumentFor(const std::string &helpFile);

// The two requests of the channel: hand a file over (message 153), come to the front. Each
// is one line; the editor answers "ACK" when it has taken the request (for a hand-over: read
// the hand-off file) and "NAK" when it could not.
inline constexpr const char *kHandoffRequest = "HANDOFF";
inline constexpr const char *kActivateRequest = "ACTIVATE";

// The per-user channel later instances hand their file over on. Only processes of this user
// are answered, and a later instance talks only to an editor of this user.
class InstanceChannel {
  public:
    // handoff runs the hand-off (message 153) and answers it with Acknowledge; activate
    // brings the window to the front.
    InstanceChannel(std::function<void()> handoff, std::function<void()> activate);
    ~InstanceChannel();
    bool Listen(const QString &name);
    // The answer to the hand-off being handled; the first answer counts.
    void Acknowledge(bool taken);

    // The client side, for a later instance: true when the editor answered "ACK".
    static bool Request(const QString &name, const char *request, int answerTimeoutMs);
    static bool Exists(const QString &name);

  private:
    void Answer(QLocalSocket *client, bool taken);

    std::function<void()> handoff_, activate_;
    std::unique_ptr<QLocalServer> server_;
    QPointer<QLocalSocket> answering_; // the client of the hand-off being handled
};

} // namespace vantor
