// The open and save dialogs: the editor's filters shown as it words them, matched without
// regard to case, the custom filter first, and the create and overwrite questions.
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_support.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

namespace vantor {

QString CaseInsensitivePattern(const QString &pattern) {
    if (pattern == "*.*" || pattern == "*")
        return QStringLiteral("*");
    // Several patterns, a blank between them: each on its own.
    if (pattern.contains(' ')) {
        QStringList each;
        for (const QString &one : pattern.split(' ', Qt::SkipEmptyParts))
            each << CaseInsensitivePattern(one);
        return each.join(' ');
    }
    QString glob;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            glob += QString("[%1%2]").arg(c.toUpper(), c.toLower());
        else
            glob += c;
    }
    return glob;
}

namespace {

// A name typed without an extension gets the default one, unless a file of that very name
// exists (programs of many controls have no extension: O1234).
QString WithDefaultExtension(const QString &path, const QString &extension) {
    if (extension.isEmpty() || QFileInfo(path).fileName().contains('.') || QFileInfo::exists(path))
        return path;
    return path + '.' + extension;
}

class EditorFileDialog : public QFileDialog {
  public:
    EditorFileDialog(QWidget *parent, const FileDialogRequest &request)
        : QFileDialog(parent), request_(request) {}

    // The filters as listed, the custom one first; and the extension each gives a name.
    std::vector<std::pair<std::string, std::string>> filters;
    QStringList qtFilters;
    std::vector<std::string> extensions;

    // The chosen path with the extension of the chosen filter applied (or the default one).
    QString ChosenPath() const {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return {};
        return WithDefaultExtension(files.first(), ToQString(ChosenExtension()));
    }

    // A save dialog puts the new filter's pattern in place of the typed name's extension
    // when the filter changes ("o1234.[tT][aA][pP]", from the pattern that matches any case):
    // the filter's own extension goes there.
    void MendTypedExtension() {
        auto *edit = findChild<QLineEdit *>("fileNameEdit");
        if (!edit)
            return;
        const QString text = edit->text();
        const qsizetype dot = text.lastIndexOf('.');
        if (dot < 0 || !text.mid(dot).contains('['))
            return;
        const QString extension = ToQString(ChosenExtension());
        edit->setText(extension.isEmpty() ? text.left(dot) : text.left(dot + 1) + extension);
    }

  private:
    // The list shows the editor's wording, so the filter is told by its place in it.
    std::string ChosenExtension() const {
        const auto *combo = findChild<QComboBox *>("fileTypeCombo");
        const int chosen = combo ? combo->currentIndex() : -1;
        if (chosen >= 0 && static_cast<size_t>(chosen) < extensions.size() &&
            !extensions[static_cast<size_t>(chosen)].empty())
            return extensions[static_cast<size_t>(chosen)];
        return request_.defaultExtension;
    }

  public:
  protected:
    void accept() override {
        const QString path = ChosenPath();
        const QFileInfo info(path);
        if (path.isEmpty() || info.isDir()) {
            QFileDialog::accept(); // opens a folder
            return;
        }
        if (request_.save) {
            // Asked here, about the name with its default extension.
            if (info.exists() && request_.confirmOverwrite &&
                RunMessageBox(this,
                              FromQString(info.fileName()) +
                                  " already exists.\nDo you want to replace it?",
                              FromQString(windowTitle()), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                return;
            QFileDialog::accept();
            return;
        }
        if (request_.pathMustExist && !info.dir().exists()) {
            RunMessageBox(this,
                          FromQString(info.dir().path()) +
                              "\nThe path does not exist.\nCheck the path and try again.",
                          FromQString(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (!info.exists() && request_.confirmCreate) {
            int answer = RunMessageBox(
                this, FromQString(info.fileName()) + " does not exist.\nDo you want to create it?",
                FromQString(windowTitle()), MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES)
                return;
        }
        QFileDialog::accept();
    }

  private:
    const FileDialogRequest &request_;
};

} // namespace

FileDialogResult RunQtFileDialog(QWidget *parent, const FileDialogRequest &request) {
    EditorFileDialog dialog(parent, request);
    dialog.setObjectName("fileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(ToQString(request.caption));
    dialog.resize(780, 500);
    // The detail view's columns fit what they show, the name taking the room left over.
    if (auto *details = dialog.findChild<QTreeView *>()) {
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog takes a name that does not exist yet: the editor creates the file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked by accept()
    // The default extension is added by ChosenPath, not by Qt, which adds it to the name of
    // an existing file too.
    const QString start = ToQString(request.startDir);
    dialog.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::currentPath());

    std::vector<std::pair<std::string, std::string>> &filters = dialog.filters;
    std::vector<std::string> &extensions = dialog.extensions;
    const bool custom = !request.customPattern.empty();
    if (custom) {
        filters.emplace_back(request.customDisplay, request.customPattern);
        extensions.push_back(request.defaultExtension);
    }
    filters.insert(filters.end(), request.filters.begin(), request.filters.end());
    extensions.insert(extensions.end(), request.filterExtensions.begin(),
                      request.filterExtensions.end());
    QStringList &qtFilters = dialog.qtFilters;
    for (const auto &[display, pattern] : filters)
        qtFilters << ToQString(display) + " (" + CaseInsensitivePattern(ToQString(pattern)) + ")";
    int selected = request.filterIndex;
    if (!custom)
        selected = std::max(0, selected - 1);
    if (selected < 0 || selected >= qtFilters.size())
        selected = 0;
    if (!qtFilters.isEmpty()) {
        dialog.setNameFilters(qtFilters);
        // The dialog lists each filter with its blanks collapsed.
        dialog.selectNameFilter(qtFilters[selected].simplified());
        // Shown as the editor words them; Qt keeps the patterns by position.
        if (auto *combo = dialog.findChild<QComboBox *>("fileTypeCombo")) {
            for (int i = 0; i < combo->count() && i < static_cast<int>(filters.size()); ++i)
                combo->setItemText(i, ToQString(filters[static_cast<size_t>(i)].first));
            // After the dialog's own handling of the change.
            QObject::connect(combo, &QComboBox::activated, &dialog,
                             [&dialog] { dialog.MendTypedExtension(); });
        }
    }

    if (!request.fileName.empty())
        dialog.selectFile(ToQString(request.fileName));

    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    const QString path = dialog.ChosenPath();
    if (path.isEmpty())
        return result;
    result.chosen = true;
    result.path = FromQString(QDir::cleanPath(path));
    result.title = FromQString(QFileInfo(path).fileName());
    return result;
}

} // namespace vantor
